// Native ads end to end on the real engine against our own ad server: the core page
// answers the unit's native request, the native ads page preprocesses the answer (and is
// handed the engine's version), the ad of the answered format arrives with its images and
// attribution loaded, and its impression and clicks reach the server through that page; a
// custom-template click's handler runs once the page answers it; a malformed answer fails
// with the invalid-response error.
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/native/ZADNativeAdAttribution.h"
#include "ads/formats/public/ZADAdLoader.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeAppInstallAdLoaderDelegate.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/formats/public/ZADNativeContentAdLoaderDelegate.h"
#include "ads/formats/public/ZADNativeCustomTemplateAd.h"
#include "ads/formats/public/ZADNativeCustomTemplateAdLoaderDelegate.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIViewController.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Keeps the last failure and the last ad of each native kind. Each callback overwrites only its
// own field, so a test can check which kind arrived.
class NativeHeard : public ZADNativeAppInstallAdLoaderDelegate,
                    public ZADNativeContentAdLoaderDelegate,
                    public ZADNativeCustomTemplateAdLoaderDelegate {
public:
    void adLoaderDidFailToReceiveAdWithError(ZADAdLoader&,
                                             const std::shared_ptr<NSError>& error) override {
        failure = error;
    }
    void adLoaderDidReceiveNativeAppInstallAd(
        ZADAdLoader&, const std::shared_ptr<ZADNativeAppInstallAd>& ad) override {
        appInstallAd = ad;
    }
    void adLoaderDidReceiveNativeContentAd(ZADAdLoader&,
                                           const std::shared_ptr<ZADNativeContentAd>& ad) override {
        contentAd = ad;
    }
    void adLoaderDidReceiveNativeCustomTemplateAd(
        ZADAdLoader&, const std::shared_ptr<ZADNativeCustomTemplateAd>& ad) override {
        customTemplateAd = ad;
    }
    // Asks for the custom template id 10104090. The custom-template test expects to get it back as
    // the ad's templateID string "10104090".
    std::optional<PlistValue::Array> nativeCustomTemplateIDsForAdLoader(ZADAdLoader&) override {
        return PlistValue::Array{10104090};
    }
    // Any one field being set ends a load's wait. The tests then check which field it was.
    bool heardAnything() const { return failure || appInstallAd || contentAd || customTemplateAd; }

    std::shared_ptr<NSError> failure;
    std::shared_ptr<ZADNativeAppInstallAd> appInstallAd;
    std::shared_ptr<ZADNativeContentAd> contentAd;
    std::shared_ptr<ZADNativeCustomTemplateAd> customTemplateAd;
};

class AdLoaderOnAdServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.error(), "");
        ZADAdServer::setBaseURL(server.baseURL());
    }

    // Makes a loader for the unit with the given ad type strings and no options, then waits until
    // the delegate hears anything at all.
    std::shared_ptr<ZADAdLoader> load(const std::string& unit,
                                      const std::vector<std::string>& adTypes) {
        auto loader =
            ZADAdLoader::initWithAdUnitIDRootViewControllerAdTypesOptions(unit, root, adTypes, {});
        loader->setDelegate(heard);
        loader->loadRequest(ZADRequest::request());
        // EXPECT rather than ASSERT, so the loader is still returned on a timeout, with the unit
        // named in the message.
        EXPECT_TRUE(turnMainContextUntil([&] { return heard->heardAnything(); })) << unit;
        return loader;
    }
    // Whether a hit of the path came with that query parameter's value.
    bool serverWasHit(const std::string& path, const std::string& name, const std::string& value) {
        // Polls the main context until the server reports the hit, and gives false if the wait
        // runs out.
        return turnMainContextUntil([&] { return server.hadRequest(path, name, value); });
    }
    // Runs the script in the web page of the ad's slot. It gives "" when the slot has no ad view,
    // so a comparison fails instead of evaluating nothing.
    static std::string pageSays(ZADNativeAd& ad, const std::string& script) {
        auto adView = ZADSlotRendering::adView(*ad.slot()->adViewEvents());
        return adView ? adView->stringByEvaluatingJavaScriptFromString(script) : "";
    }

    TaskEnvironment environment;
    TestHome home;
    RunningAdServer server;
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<NativeHeard> heard = std::make_shared<NativeHeard>();
};

TEST_F(AdLoaderOnAdServer, AnAppInstallAdArrivesWithItsAssetsAndReportsThroughItsPage) {
    auto loader = load("native", {"2"});
    // The message reads failure's description only when the assertion fails, which is the only
    // case where failure is set.
    ASSERT_FALSE(heard->failure) << heard->failure->localizedDescription();
    auto ad = heard->appInstallAd;
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->headline(), "Tidepool Sketch");
    EXPECT_EQ(ad->callToAction(), "Get");
    EXPECT_EQ(ad->starRating(), 4.5);
    ASSERT_TRUE(ad->icon());
    EXPECT_TRUE(ad->icon()->image()) << "the icon was not downloaded";
    EXPECT_EQ(ad->images().size(), 1u) << "one image unless several are asked for";
    ASSERT_TRUE(ad->attribution());
    EXPECT_EQ(ad->attribution()->icons().size(), 1u);
    // The loader keeps no delivered ads in its own list.
    EXPECT_TRUE(loader->nativeAds().empty()) << "delivered ads belong to the application";
    // The page's first event is the preprocess step, and its data carries the engine's version as
    // env.
    EXPECT_EQ(pageSays(*ad, "JSON.stringify(ROZU_events[0].data.env)"),
              "{\"sdk_version\":\"7.8.1\"}");

    // The impression is recorded twice, but the event list checked below holds only one
    // impression.
    ad->recordImpression();
    ad->recordImpression();
    EXPECT_TRUE(serverWasHit("/zadpage/impression", "unit", "native"));
    ad->performClickOnViewAssetNameEnvironment(nullptr, "callToAction", std::nullopt);
    EXPECT_TRUE(serverWasHit("/zadpage/ping", "id", "click-native-partner"));
    // Events arrive in call order: preprocess, then a single impression, then the click.
    EXPECT_EQ(pageSays(*ad, "ROZU_events.map(function(e){return e.name;}).join(',')"),
              "preprocess,impression,click");
    // The third event (index 2) is the click. Its data names the version, the template "2" and the
    // clicked asset.
    EXPECT_EQ(pageSays(*ad, "ROZU_events[2].data.click.sdk_version + ' ' + "
                            "ROZU_events[2].data.click.template + ' ' + "
                            "ROZU_events[2].data.click.asset"),
              "7.8.1 2 callToAction");
}

TEST_F(AdLoaderOnAdServer, AContentAdArrivesForALoaderOfBothTypes) {
    // A loader offering both "1" and "2" still receives the content ad this unit answers with.
    auto loader = load("native-content", {"1", "2"});
    ASSERT_FALSE(heard->failure) << heard->failure->localizedDescription();
    ASSERT_TRUE(heard->contentAd);
    EXPECT_EQ(heard->contentAd->headline(), "Quillfern Journal");
    ASSERT_TRUE(heard->contentAd->logo());
    EXPECT_TRUE(heard->contentAd->logo()->image());
    EXPECT_EQ(heard->contentAd->images().size(), 1u);
}

TEST_F(AdLoaderOnAdServer, ACustomTemplateClickRunsItsHandlerOnceThePageAnswers) {
    auto loader = load("native-custom-template", {"3"});
    ASSERT_FALSE(heard->failure) << heard->failure->localizedDescription();
    auto ad = heard->customTemplateAd;
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->templateID(), "10104090");
    // The asset keys must come in exactly this order.
    EXPECT_THAT(ad->availableAssetKeys(),
                ElementsAre("backdrop", "caption", "Headline", "MainImage"));
    ASSERT_TRUE(ad->imageForKey("MainImage"));
    EXPECT_TRUE(ad->imageForKey("MainImage")->image());
    int handled = 0;
    // The handler captures the local counter by reference. The wait requires it to have run
    // exactly once, after the page answered the click.
    ad->performClickOnAssetWithKeyCustomClickHandler("MainImage", [&] { ++handled; });
    EXPECT_TRUE(turnMainContextUntil([&] { return handled == 1; }));
    EXPECT_TRUE(serverWasHit("/zadpage/ping", "id", "click-native-custom"));
}

TEST_F(AdLoaderOnAdServer, AMalformedAnswerFailsAsAnInvalidResponse) {
    // Even with all three types offered, a malformed answer ends in a failure instead of an ad.
    auto loader = load("native-malformed", {"1", "2", "3"});
    ASSERT_TRUE(heard->failure);
    // Both the request-error domain and the invalid-response code must match.
    EXPECT_EQ(heard->failure->domain(), ZADRequestError::kDomain);
    EXPECT_EQ(heard->failure->code(), ZADRequestError::ReceivedInvalidResponse);
}

} // namespace
