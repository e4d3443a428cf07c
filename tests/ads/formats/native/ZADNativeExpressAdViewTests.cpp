// The native express view over a real banner on the scripted web-view engine: what its
// requests carry with and without video options, the banner's callbacks under their new
// names with the video options applied when an ad arrives, and the banner filling it.
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADMediationAdLoaderConfiguration.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/native/ZADAdConfiguration.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADNativeAdImageAdLoaderOptions.h"
#include "ads/formats/public/ZADNativeExpressAdView.h"
#include "ads/formats/public/ZADNativeExpressAdViewDelegate.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "ads/render/public/ZADVideoController.h"
#include "ads/render/public/ZADVideoOptions.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURLError.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

#include <functional>
#include <optional>

using ::testing::ElementsAre;

namespace {

// Records each delegate callback as a short string in arrival order, so a test can compare the
// whole sequence in one check; a failure carries its error's code, so code 3 is recorded as
// "failed 3".
class RecordingNativeExpressDelegate : public ZADNativeExpressAdViewDelegate {
public:
    void nativeExpressAdViewDidReceiveAd(ZADNativeExpressAdView&) override {
        heard.push_back("received");
    }
    void
    nativeExpressAdViewDidFailToReceiveAdWithError(ZADNativeExpressAdView&,
                                                   const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + std::to_string(error->code()));
    }
    void nativeExpressAdViewWillPresentScreen(ZADNativeExpressAdView&) override {
        heard.push_back("will present");
    }
    void nativeExpressAdViewWillDismissScreen(ZADNativeExpressAdView&) override {
        heard.push_back("will dismiss");
    }
    void nativeExpressAdViewDidDismissScreen(ZADNativeExpressAdView&) override {
        heard.push_back("did dismiss");
    }
    void nativeExpressAdViewWillLeaveApplication(ZADNativeExpressAdView&) override {
        heard.push_back("will leave");
    }
    // Filled only by the overrides above, one entry per callback, in the order the callbacks
    // arrived.
    std::vector<std::string> heard;
};

// An application delegate with no overrides; launching with it gives the shared application a
// delegate before any ad view is built.
class NativeExpressActiveApplication : public UIApplicationDelegate {};

class NativeExpressAdViewTest : public ::testing::Test {
public:
    // The fake engine is installed first so every web view created afterwards, the core page's
    // included, runs on it; the run at the end lets the setup's queued work finish before a test
    // begins.
    void SetUp() override {
        FakeWebViewEngine::install();
        UIApplication::sharedApplication()->launch(
            std::make_shared<NativeExpressActiveApplication>());
        // The height of 80 given here is the one the frame test expects later.
        adView = ZADNativeExpressAdView::initWithAdSize(ZADAdSizeMakeFullWidth(80));
        adView->setDelegate(delegate);
        adView->setRootViewController(controller);
        environment.runUntilIdle();
    }

    // The parameters the banner's slot sends for the request; the shared core page never
    // loads here, so its load is ended after the request was made.
    PlistValue::Dictionary parametersSentFor(const std::shared_ptr<ZADRequest>& request) {
        return parametersSentBy([&] { adView->loadRequest(request); });
    }
    // The same for the load that `load` starts.
    PlistValue::Dictionary parametersSentBy(const std::function<void()>& load) {
        // The shared controller is obtained before the load, so the engine taken next is the core
        // page's and not one the load might start.
        ZADSDKCoreController::sharedInstance();
        FakeWebViewEngine* corePage = FakeWebViewEngine::latest();
        load();
        environment.runUntilIdle();
        // Read after the queued request work has run and before the core page's load is ended; an
        // empty dictionary is returned when the slot recorded no parameters.
        auto parameters = adView->bannerView()->slot()->wholeSlot()->requestParameters();
        // Failing the core page's load ends the load left pending, and the run afterwards lets the
        // failure's queued work finish before the parameters are returned.
        corePage->failLoad(NSURLErrorWithCode(NSURLErrorCannotConnectToHost,
                                              ZADSDKCoreWebView::SDKCoreURLString()));
        environment.runUntilIdle();
        return parameters.value_or(PlistValue::Dictionary{});
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<UIViewController> controller = UIViewController::init();
    std::shared_ptr<RecordingNativeExpressDelegate> delegate =
        std::make_shared<RecordingNativeExpressDelegate>();
    // Null until SetUp builds it; every test uses the view made there.
    std::shared_ptr<ZADNativeExpressAdView> adView;
};

// Video options with only the start-muted flag set, used by the tests below.
std::shared_ptr<ZADVideoOptions> mutedVideoOptions(bool startMuted) {
    auto options = ZADVideoOptions::init();
    options->setStartMuted(startMuted);
    return options;
}

// Every request goes out marked native express; the video options, when set, replace the
// request's ad configurations with their own; the application's request stays as it was.
TEST_F(NativeExpressAdViewTest, WhatARequestCarriesWithAndWithoutVideoOptions) {
    // Configurations of the application's own, set on the request in two of the cases.
    const PlistValue::Dictionary ownConfigurations{{"theme", PlistValue("dark")}};
    // Builds the "options" value expected from video options; the flag is sent as a string, "1"
    // when muted and "0" when not.
    const auto muted = [](const char* flag) {
        return PlistValue(PlistValue::Dictionary{
            {"video", PlistValue(PlistValue::Dictionary{{"startMuted", PlistValue(flag)}})}});
    };
    // Each case gives the options set on the view, the configurations set on the request, and the
    // "options" parameter expected, or none when no such parameter should be sent.
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<NSObject>> options;
        std::optional<PlistValue::Dictionary> requestConfigurations;
        std::optional<PlistValue> sentOptions;
    };
    // For example, in the last case the request carries the dark theme, yet only the video entry
    // with "0" is expected as "options", the theme being replaced.
    const std::vector<Case> cases{
        {"no options set", {}, std::nullopt, std::nullopt},
        {"no options, the request's own", {}, ownConfigurations, PlistValue(ownConfigurations)},
        {"other options only", {ZADAdLoaderOptions::init()}, std::nullopt, std::nullopt},
        {"start muted", {mutedVideoOptions(true)}, std::nullopt, muted("1")},
        {"not muted over the request's own",
         {mutedVideoOptions(false)},
         ownConfigurations,
         muted("0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own options; the first two set an empty list, so no earlier case's
        // options remain.
        adView->setAdOptions(c.options);
        auto request = ZADRequest::request();
        request->setAdConfigurations(c.requestConfigurations);
        const auto parameters = parametersSentFor(request);
        // Every case, with or without options, must send "ene" as 1.
        ASSERT_TRUE(parameters.contains("ene"));
        EXPECT_EQ(parameters.at("ene"), PlistValue(1));
        if (c.sentOptions) {
            ASSERT_TRUE(parameters.contains("options"));
            EXPECT_EQ(parameters.at("options"), *c.sentOptions);
        } else {
            EXPECT_FALSE(parameters.contains("options"));
        }
        // The marking and the replacement show only in what is sent: the application's request
        // keeps its flag false and its configurations exactly as set.
        EXPECT_FALSE(request->nativeExpressEnabled());
        EXPECT_EQ(request->adConfigurations(), c.requestConfigurations);
    }
}

// Options set after a load take effect from the next one. A load without a request of the
// application's is a native express request all the same.
TEST_F(NativeExpressAdViewTest, OptionsSetLaterReachTheNextRequest) {
    // The first load goes out before any options are set, so no "options" parameter is sent.
    EXPECT_FALSE(parametersSentFor(ZADRequest::request()).contains("options"));
    adView->setAdOptions({mutedVideoOptions(true)});
    // A null request stands for a load with no request of the application's; it must still carry
    // "ene" and the options set just before it.
    const auto parameters = parametersSentFor(nullptr);
    ASSERT_TRUE(parameters.contains("options"));
    ASSERT_TRUE(parameters.contains("ene"));
    EXPECT_EQ(parameters.at("ene"), PlistValue(1));
}

// The slot's load and event callbacks are called straight on the delegates the slot holds, and
// each must reach the view's delegate under its native express name, in the same order.
TEST_F(NativeExpressAdViewTest, TheBannersCallbacksArriveUnderTheirNativeExpressNames) {
    const auto banner = adView->bannerView();
    auto& slot = *banner->slot();
    // As the slot tells them: the banner's slot callbacks are no part of its public face.
    const auto loads = slot.wholeSlot()->adLoadDelegate();
    const auto events = slot.wholeSlot()->adEventDelegate();
    loads->slotFinishedLoadingAdContent(slot);
    loads->slotDidFailToLoadAdContentWithError(
        slot, NSError::errorWithDomainCodeUserInfo("com.zivido.ads", 3, {}));
    events->slotWillPresentScreen(slot);
    events->slotWillDismissScreen(slot);
    events->slotDidDismissScreen(slot);
    events->slotWillLeaveApplication(slot);
    // The run before the check lets any delivery that was queued take place.
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, ElementsAre("received", "failed 3", "will present", "will dismiss",
                                             "did dismiss", "will leave"));
}

// Each arriving ad sets the video controller as the options say, NO without options.
TEST_F(NativeExpressAdViewTest, AnArrivingAdStartsItsVideoMutedAsTheOptionsSay) {
    const auto banner = adView->bannerView();
    const auto videoController = adView->videoController();
    ASSERT_NE(videoController, nullptr);
    ASSERT_EQ(videoController, banner->videoController());
    // Three rounds: options asking for muted give true, no options give false, and options asking
    // for unmuted give false.
    for (const auto& [options, startsMuted] :
         std::vector<std::pair<std::vector<std::shared_ptr<NSObject>>, bool>>{
             {{mutedVideoOptions(true)}, true}, {{}, false}, {{mutedVideoOptions(false)}, false}}) {
        // The controller is first set to the opposite value, so each check shows the arriving ad
        // set it rather than an earlier round leaving it.
        videoController->setStartMuted(!startsMuted);
        adView->setAdOptions(options);
        // Reports a finished load to the slot's load delegate, as an arriving ad would.
        banner->slot()->wholeSlot()->adLoadDelegate()->slotFinishedLoadingAdContent(
            *banner->slot());
        environment.runUntilIdle();
        EXPECT_EQ(videoController->startMuted(), startsMuted);
    }
}

// The banner fills the shell, answers for its properties, and the shell judges the
// answers the banner's slot gets.
// Autoload loads what a load of no request does: a native express request with the
// options, never a plain banner request.
TEST_F(NativeExpressAdViewTest, AutoloadSendsANativeExpressRequest) {
    // Options are set before autoload is turned on, so the load autoload starts must carry them.
    adView->setAdOptions({mutedVideoOptions(true)});
    // Turning autoload on is the action that starts the load measured here.
    const auto parameters = parametersSentBy([&] { adView->setAutoloadEnabled(true); });
    EXPECT_TRUE(adView->autoloadEnabled());
    ASSERT_TRUE(parameters.contains("ene")) << "autoload sent a plain banner request";
    EXPECT_EQ(parameters.at("ene"), PlistValue(1));
    EXPECT_TRUE(parameters.contains("options"));
}

TEST_F(NativeExpressAdViewTest, TheBannerFillsTheShellAndCarriesItsProperties) {
    const auto banner = adView->bannerView();
    // The banner is the view's only subview and shares its frame, so the view shows nothing but
    // the banner.
    EXPECT_EQ(adView->subviews(), std::vector<std::shared_ptr<UIView>>{banner});
    EXPECT_EQ(adView->frame(), banner->frame());
    EXPECT_GT(adView->frame().size.width, 0);
    EXPECT_EQ(adView->frame().size.height, 80);
    EXPECT_TRUE(adView->clipsToBounds());
    // The view stands as the banner's delegate and as its slot's response delegate, which is how
    // the banner's events and responses reach it.
    EXPECT_EQ(banner->delegate().get(), static_cast<ZADBannerViewDelegate*>(adView.get()));
    EXPECT_EQ(banner->slot()->wholeSlot()->adResponseDelegate().get(),
              static_cast<ZADSlotAdResponseDelegate*>(adView.get()));
    adView->setAdUnitID("settings-native");
    EXPECT_EQ(banner->adUnitID(), "settings-native");
    EXPECT_EQ(adView->rootViewController(), controller);
    EXPECT_EQ(banner->rootViewController(), controller);
    // A size set on the view is passed to the banner, and both then report it.
    adView->setAdSize(kZADAdSizeBanner);
    EXPECT_EQ(banner->adSize().size, kZADAdSizeBanner.size);
    EXPECT_EQ(adView->adSize().size, kZADAdSizeBanner.size);

    // A view built with an origin keeps that origin and takes the banner size, giving the frame 5,
    // 7, 320, 50.
    const auto placed =
        ZADNativeExpressAdView::initWithAdSizeOrigin(kZADAdSizeBanner, CGPointMake(5, 7));
    EXPECT_EQ(placed->frame(), CGRectMake(5, 7, 320, 50));
}

// A mediated network is asked for its entry's template IDs, images unloaded, with the
// entry's image options; only the server's own spellings of the orientation count.
TEST_F(NativeExpressAdViewTest, EachMediatedNetworkIsAskedForItsTemplatesWithItsImageOptions) {
    struct ExpressOptionsCase {
        const char* loaderOptions;
        bool multipleImages;
        long orientation;
    };
    // Expected results: an empty object gives single images and any orientation; "portrait" gives
    // portrait; "horizonal" gives landscape; "landscape" is not one of the accepted spellings and
    // falls back to any.
    const ExpressOptionsCase cases[] = {
        {R"({})", false, ZADNativeAdImageAdLoaderOptions::kOrientationAny},
        {R"({"multiple_images": true, "native_image_orientation": "portrait"})", true,
         ZADNativeAdImageAdLoaderOptions::kOrientationPortrait},
        {R"({"multiple_images": false, "native_image_orientation": "horizonal"})", false,
         ZADNativeAdImageAdLoaderOptions::kOrientationLandscape},
        {R"({"native_image_orientation": "landscape"})", false,
         ZADNativeAdImageAdLoaderOptions::kOrientationAny},
    };
    auto ad = ZADBannerAd::init();
    std::shared_ptr<NSError> error;
    // The view accepts the mediated response for this ad without setting an error; afterwards the
    // ad's mediation delegate is expected to be the view.
    ASSERT_TRUE(
        adView->slotShouldProcessMediatedAdResponseError(*adView->bannerView()->slot(), ad, error));
    EXPECT_EQ(ad->mediationDelegate().get(), static_cast<ZADAdMediationDelegate*>(adView.get()));
    EXPECT_EQ(adView->connectorClassForAd(*ad), "ZADMAdNetworkConnectorNativeExpressAd");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaderOptions);
        // The template IDs mix a string and a number; both must come back as the strings "101" and
        // "202".
        const auto entryJSON = std::string(R"({"id": "n1", "template_ids": ["101", 202],
                                                 "ad_loader_options": )") +
                               c.loaderOptions + "}";
        const auto decoded = ZADJSONAdditions::zad_decodedJSONObject(entryJSON);
        ASSERT_FALSE(decoded.hasError());
        auto entry =
            ZADMAdNetworkConfig::initWithDictionaryError(*decoded.value().dictionary(), nullptr);
        ASSERT_TRUE(entry);
        auto configuration = adView->adLoaderConfigurationForAdNetworkConfiguration(*ad, entry);
        ASSERT_TRUE(configuration);
        EXPECT_THAT(configuration->adTypes(), ElementsAre("101", "202"));
        // Exactly one option is built per entry: image loader options with image loading disabled
        // in every case, and the multiple-image and orientation values taken from the entry.
        ASSERT_EQ(configuration->options().size(), 1u);
        auto imageOptions =
            std::dynamic_pointer_cast<ZADNativeAdImageAdLoaderOptions>(configuration->options()[0]);
        ASSERT_TRUE(imageOptions);
        EXPECT_TRUE(imageOptions->disableImageLoading());
        EXPECT_EQ(imageOptions->shouldRequestMultipleImages(), c.multipleImages);
        EXPECT_EQ(imageOptions->preferredImageOrientation(), c.orientation);
    }
}

} // namespace
