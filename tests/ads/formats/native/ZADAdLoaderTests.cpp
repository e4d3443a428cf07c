// The ad loader over a scripted native ads page, its answers served by a loopback server:
// the request the slot loads (response type 3, one format entry per format with
// parameters, the application's request untouched); the parameters the slot sends (the
// native templates from the formats' numbers, the options' own parameters among the ad
// configurations); an answer delivered as an ad of the asked format; an answer of a format
// not asked for, assets that fail and a loader without valid types each failing with their
// codes; a delegate lacking a format's protocol refused; a loader let go during a load
// reporting nothing.
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/native/ZADAdLoaderConfiguration.h"
#include "ads/formats/public/ZADAdLoader.h"
#include "ads/formats/public/ZADNativeAd.h"
#include "ads/formats/public/ZADNativeAdImageAdLoaderOptions.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeAppInstallAdLoaderDelegate.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/formats/public/ZADNativeContentAdLoaderDelegate.h"
#include "ads/formats/public/ZADNativeCustomTemplateAdLoaderDelegate.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/overlays/ZADOverlayView.h"
#include "platform/foundation/NSError.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Records every callback it receives as a string in `heard`. It conforms only to the content-ad
// protocol, which the refusal test relies on.
class ContentOnlyDelegate : public ZADNativeContentAdLoaderDelegate {
public:
    void adLoaderDidFailToReceiveAdWithError(ZADAdLoader&,
                                             const std::shared_ptr<NSError>& error) override {
        // Produces "failed <code> <description>"; tests match the code with HasSubstr, e.g.
        // "failed 13".
        heard.push_back("failed " + std::to_string(error->code()) + " " +
                        error->localizedDescription());
    }
    void adLoaderDidReceiveNativeContentAd(ZADAdLoader&,
                                           const std::shared_ptr<ZADNativeContentAd>& ad) override {
        heard.push_back("content " + ad->headline());
        // Keeps the delivered ad so the overlay test can inspect its overlay view.
        contentAd = ad;
    }
    std::vector<std::string> heard;
    std::shared_ptr<ZADNativeContentAd> contentAd;
};

// Conforms to all three format protocols, so any valid combination of ad types accepts it as
// delegate.
class EveryFormatDelegate : public ContentOnlyDelegate,
                            public ZADNativeAppInstallAdLoaderDelegate,
                            public ZADNativeCustomTemplateAdLoaderDelegate {
public:
    // Forwards to the content delegate's recording, so failures land in the same `heard` list
    // whichever base interface the loader calls through.
    void adLoaderDidFailToReceiveAdWithError(ZADAdLoader& loader,
                                             const std::shared_ptr<NSError>& error) override {
        ContentOnlyDelegate::adLoaderDidFailToReceiveAdWithError(loader, error);
    }
    void adLoaderDidReceiveNativeAppInstallAd(
        ZADAdLoader&, const std::shared_ptr<ZADNativeAppInstallAd>& ad) override {
        heard.push_back("app install " + ad->headline());
    }
    void adLoaderDidReceiveNativeCustomTemplateAd(
        ZADAdLoader&, const std::shared_ptr<ZADNativeCustomTemplateAd>&) override {
        heard.push_back("custom template");
    }
    // The single ID "55" is what the loader sends as custom_template_ids in the format 3 entry and
    // as native_custom_templates. A custom template answer with any other ID is not accepted.
    std::optional<PlistValue::Array> nativeCustomTemplateIDsForAdLoader(ZADAdLoader&) override {
        return PlistValue::Array{"55"};
    }
};

// Template 1 with a headline: a complete content ad.
constexpr const char* kContentAnswer =
    R"({"ads":[{"type":"native","template_id":1,"headline":"Quillfern","body":"B"}]})";
// Template 2 whose app icon URL is not on the loopback server. The asset test expects loading it
// to fail with code 11.
constexpr const char* kAppInstallAnswer =
    R"({"ads":[{"type":"native","template_id":2,"headline":"Tidepool","call_to_action":"Get",)"
    R"("app_icon":{"url":"http://127.0.0.1:1/icon.png"}}]})";

class AdLoaderTest : public ::testing::Test {
protected:
    // The fake engine must be installed before any page is made. /native answers with an empty ad
    // list and the native format header. The support page path serves the native ads page. The
    // base URL points slots and preprocessors at the loopback server.
    void SetUp() override {
        FakeWebViewEngine::install();
        server.server().Get("/native", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Rozu-Ad-Format", "native");
            response.set_content("{\"ads\":[]}", "application/json");
        });
        server.server().Get(ZADNativeAd::kSupportPagePath,
                            [](const httplib::Request&, httplib::Response& response) {
                                response.set_content("<html></html>", "text/html");
                            });
        ASSERT_TRUE(server.start());
        ZADAdServer::setBaseURL(server.url(""));
    }

    // Uses no root view controller and no options, and gives every loader the shared every-format
    // delegate.
    std::shared_ptr<ZADAdLoader> loader(const std::vector<std::string>& adTypes) {
        auto made = ZADAdLoader::initWithAdUnitIDRootViewControllerAdTypesOptions(
            "native-unit", nullptr, adTypes, {});
        made->setDelegate(delegate);
        return made;
    }
    // A request whose extras name the native answer: no core page is asked.
    std::shared_ptr<ZADRequest> nativeRequest() {
        auto extras = ZADExtras::init();
        extras->setAdditionalParameters(PlistValue::Dictionary{
            {"_ad", PlistValue::Dictionary{{"ad_url", server.url("/native")}}}});
        auto request = ZADRequest::request();
        request->registerAdNetworkExtras(extras);
        return request;
    }
    // Loads, and has the native ads page answer with `configuration`.
    void loadAnswering(ZADAdLoader& adLoader, const std::string& configuration) {
        adLoader.loadRequest(nativeRequest());
        environment.runUntilIdle();
        // While the page's answer is pending, exactly one preprocessor is held by the loader.
        ASSERT_EQ(adLoader.adPreprocessors().size(), 1u);
        page = FakeWebViewEngine::latest();
        ASSERT_TRUE(page);
        // The page must finish loading before it can report jsLoaded. Its answer is then sent
        // URL-encoded as the success query parameter.
        page->finishLoad();
        environment.runUntilIdle();
        page->navigate("zmsg://native/jsLoaded", UIWebViewNavigationType::Other);
        page->navigate("zmsg://native/nativeAdPreProcess?success=" +
                           httplib::detail::encode_query_param(configuration),
                       UIWebViewNavigationType::Other);
        environment.runUntilIdle();
    }

    TaskEnvironment environment;
    TestHome home;
    LoopbackServer server;
    std::shared_ptr<EveryFormatDelegate> delegate = std::make_shared<EveryFormatDelegate>();
    // The native ads page of the last load.
    FakeWebViewEngine* page = nullptr;
};

// The copy is inspected right after loadRequest, before any task runs. Format entries come out in
// ascending order (1, then 3) although the types were given as "3", "1", and only format 3 carries
// custom_template_ids.
TEST_F(AdLoaderTest, TheSlotLoadsACopyWithTheFormatsAndTheNativeResponseType) {
    auto adLoader = loader({"3", "1"});
    auto request = ZADRequest::request();
    adLoader->loadRequest(request);
    const auto& loading = adLoader->slot()->loadingRequest();
    ASSERT_TRUE(loading);
    EXPECT_NE(loading, request);
    EXPECT_EQ(loading->responseType(), 3);
    EXPECT_EQ(
        loading->formatParameters(),
        (PlistValue::Array{PlistValue::Dictionary{{"format", 1}},
                           PlistValue::Dictionary{
                               {"format", 3}, {"custom_template_ids", PlistValue::Array{"55"}}}}));
    EXPECT_EQ(request->responseType(), 0) << "the application's request is not changed";
    EXPECT_FALSE(request->formatParameters());
    environment.runUntilIdle();
    // Two ad classes for two types, one of them keyed by the custom template ad class.
    const auto byClass = adLoader->adClassRequestParameters();
    EXPECT_EQ(byClass.size(), 2u);
    EXPECT_TRUE(byClass.count("ZADNativeCustomTemplateAd"));
    // The whole slot's delegate frame is a 320 by 50 rectangle.
    EXPECT_EQ(adLoader->slot()->wholeSlot()->slotDelegate()->frame(), CGRectMake(0, 0, 320, 50));
}

TEST_F(AdLoaderTest, TheSlotSendsTheNativeTemplatesAndTheOptionsParameters) {
    auto orientation = ZADNativeAdImageAdLoaderOptions::init();
    orientation->setPreferredImageOrientation(
        ZADNativeAdImageAdLoaderOptions::kOrientationLandscape);
    // Without options, "options" holds only the application's ad configurations. With the
    // landscape orientation option, its own parameter is added beside them.
    const struct {
        std::vector<std::shared_ptr<NSObject>> options;
        PlistValue expectedOptions;
    } cases[] = {
        {{}, PlistValue::Dictionary{{"video", "kept"}}},
        {{orientation},
         PlistValue::Dictionary{{"video", "kept"}, {"native_image_orientation", "landscape"}}},
    };
    for (const auto& c : cases) {
        auto adLoader = ZADAdLoader::initWithAdUnitIDRootViewControllerAdTypesOptions(
            "native-unit", nullptr, {"3", "1"}, c.options);
        adLoader->setDelegate(delegate);
        auto request = ZADRequest::request();
        request->setAdConfigurations(PlistValue::Dictionary{{"video", "kept"}});
        adLoader->loadRequest(request);
        const auto sent = adLoader->slot()->wholeSlot()->requestParameters();
        ASSERT_TRUE(sent);
        // The templates are the formats' numbers joined in ascending order: types "3", "1" give
        // "1,3".
        EXPECT_EQ(PlistValue(*sent)["native_templates"], PlistValue("1,3"));
        EXPECT_EQ(PlistValue(*sent)["native_version"], PlistValue(3));
        EXPECT_EQ(PlistValue(*sent)["native_custom_templates"], PlistValue("55"));
        EXPECT_EQ(PlistValue(*sent)["options"], c.expectedOptions);
        EXPECT_EQ(request->adConfigurations(), (PlistValue::Dictionary{{"video", "kept"}}))
            << "the application's request is not changed";
        // Lets the previous loader's pending work finish before the next case reuses the delegate
        // and server.
        environment.runUntilIdle();
    }
}

// Types 1 and 2 are asked and the answer is template 1, so the content callback fires with its
// headline. After delivery the loader holds no preprocessor and no native ad.
TEST_F(AdLoaderTest, TheAnswerArrivesAsAnAdOfTheAskedFormat) {
    auto adLoader = loader({"1", "2"});
    loadAnswering(*adLoader, kContentAnswer);
    EXPECT_THAT(delegate->heard, ElementsAre("content Quillfern"));
    EXPECT_THAT(adLoader->adPreprocessors(), IsEmpty());
    EXPECT_THAT(adLoader->nativeAds(), IsEmpty());
}

// The page that hears the ad's impression and clicks is the one whose messages fill the
// ad's overlay.
TEST_F(AdLoaderTest, TheAdsPageFillsAndShowsItsOverlay) {
    auto adLoader = loader({"1"});
    loadAnswering(*adLoader, kContentAnswer);
    ASSERT_TRUE(delegate->contentAd);
    // The overlay HTML is percent-encoded, "<p>overlay</p>" with id "o". The page must also send
    // showOverlay before the overlay is visible.
    page->navigate("zmsg://native/loadHtml?overlayHtml=%3Cp%3Eoverlay%3C%2Fp%3E&id=o",
                   UIWebViewNavigationType::Other);
    page->navigate("zmsg://native/showOverlay", UIWebViewNavigationType::Other);
    environment.runUntilIdle();
    const auto& overlay = delegate->contentAd->overlayView();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->overlayView()) << "the overlay's HTML did not load";
    EXPECT_FALSE(overlay->isHidden());
}

// Each case must end in a single failure with code 13. The cases are: an answer of format 1 when
// only 2 was asked; a content ad without a headline; custom template "9" when the delegate offers
// only "55"; a JSON array instead of an object; and "ads" given as an object instead of a list.
TEST_F(AdLoaderTest, AnAnswerItCannotUseFailsAsAnInvalidResponse) {
    const struct {
        std::vector<std::string> adTypes;
        std::string configuration;
    } cases[] = {
        {{"2"}, kContentAnswer},                                   // not asked for
        {{"1"}, R"({"ads":[{"type":"native","template_id":1}]})"}, // no headline
        {{"3"}, R"({"ads":[{"type":"native","template_id":3,"custom_template_id":"9"}]})"},
        {{"1"}, R"(["not", "an", "object"])"},
        {{"1"}, R"({"ads":{"type":"native"}})"},
    };
    for (const auto& c : cases) {
        delegate->heard.clear();
        auto adLoader = loader(c.adTypes);
        loadAnswering(*adLoader, c.configuration);
        // HasSubstr is used because only the code is fixed; the configuration names the failing
        // case.
        EXPECT_THAT(delegate->heard, ElementsAre(HasSubstr("failed 13"))) << c.configuration;
    }
}

// The app install icon cannot be loaded, so the delegate hears code 11 with that exact
// description, and the loader keeps no native ad afterwards.
TEST_F(AdLoaderTest, AssetsThatFailReportAnInternalErrorAndTheLoaderLetsGoOfTheAd) {
    auto adLoader = loader({"2"});
    loadAnswering(*adLoader, kAppInstallAnswer);
    EXPECT_THAT(delegate->heard, ElementsAre("failed 11 Error loading native ad assets."));
    EXPECT_THAT(adLoader->nativeAds(), IsEmpty());
}

// Calling the required-asset failure directly on a built ad reports code 2 to the delegate.
TEST_F(AdLoaderTest, AnAdThatLostARequiredAssetIsANetworkError) {
    auto adLoader = loader({"1"});
    auto ad = ZADNativeContentAd::initWithDictionaryOptions(
        {{"type", "native"}, {"template_id", 1}, {"headline", "H"}, {"body", "B"}}, {});
    ASSERT_TRUE(ad);
    adLoader->nativeAdDidFailToLoadRequiredAssets(ad);
    EXPECT_THAT(delegate->heard, ElementsAre(HasSubstr("failed 2")));
}

// Type "9" is not valid, so the loader has no configuration at all, even though "1" is valid. The
// failure, code 0, is only posted and arrives after tasks run. An empty type list also yields no
// configuration.
TEST_F(AdLoaderTest, WithoutAValidAdTypeEveryLoadFails) {
    auto adLoader = loader({"1", "9"});
    EXPECT_FALSE(adLoader->adLoaderConfiguration());
    adLoader->loadRequest(ZADRequest::request());
    EXPECT_THAT(delegate->heard, IsEmpty()) << "never inside the call";
    environment.runUntilIdle();
    EXPECT_THAT(delegate->heard, ElementsAre("failed 0 Must specify at least one ad type."));
    EXPECT_FALSE(ZADAdLoaderConfiguration::initWithAdTypesOptions({}, {}));
}

// Type "2" requires the app install protocol, which ContentOnlyDelegate lacks. The refusal keeps
// the old delegate and logs the missing protocol and the class's qualified name. Null, by
// contrast, is accepted and clears the delegate.
TEST_F(AdLoaderTest, ADelegateWithoutAFormatsProtocolIsRefused) {
    auto adLoader = loader({"1", "2"});
    CapturedLog log;
    adLoader->setDelegate(std::make_shared<ContentOnlyDelegate>());
    environment.runUntilIdle();
    EXPECT_EQ(adLoader->delegate(), delegate) << "the previous delegate stays";
    EXPECT_THAT(log.lines(),
                Contains(HasSubstr("Delegate does not conform to the required protocol, "
                                   "ZADNativeAppInstallAdLoaderDelegate. Add "
                                   "ZADNativeAppInstallAdLoaderDelegate to "
                                   "(anonymous namespace)::ContentOnlyDelegate's protocol list.")));
    adLoader->setDelegate(nullptr);
    EXPECT_FALSE(adLoader->delegate());
}

// The loader is released after the page has loaded but before jsLoaded. Ten seconds of the mock
// clock then pass without any delegate call.
TEST_F(AdLoaderTest, ALoaderLetGoDuringALoadReportsNothing) {
    auto adLoader = loader({"1"});
    adLoader->loadRequest(nativeRequest());
    environment.runUntilIdle();
    auto* page = FakeWebViewEngine::latest();
    ASSERT_TRUE(page);
    page->finishLoad();
    environment.runUntilIdle();
    // Its preprocessor and the page go with it; the page's time-out finds nothing.
    adLoader.reset();
    environment.fastForwardBy(10);
    EXPECT_THAT(delegate->heard, IsEmpty());
}

} // namespace
