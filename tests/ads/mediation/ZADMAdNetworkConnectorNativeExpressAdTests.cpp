// A native express view's mediation, over its real banner slot with scripted native
// networks: each network is asked for its entry's templates, the native ad it delivers is
// written as the template's assets (JSON) and the entry's template loads; once loaded, the
// page is told its assets and shown as the network's ad, with its fill and impression
// pings. An ad with none of its format's assets (or too many), a network without native
// ads, and a template that fails or never loads fail their attempt.
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/native/ZADMAdNetworkConnectorNativeExpressAd.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/formats/public/ZADNativeExpressAdView.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/mediation/MediationAnswer.h"
#include "tests/support/ads/mediation/PingLog.h"
#include "tests/support/ads/mediation/ScriptedMediatedNativeAppInstallAd.h"
#include "tests/support/ads/mediation/ScriptedNativeAdapter.h"
#include "tests/support/ads/render/ScriptedCorePage.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Two %s placeholders, filled in order by expressEntry: first the entry id, then the adapter class
// name.
constexpr const char* kExpressEntry =
    R"({"id": "%s", "adapters": ["%s"], "template_ids": ["101"],
        "html_template": "<p>template</p>", "ad_base_url": "https://ads.test/"})";

std::string expressEntry(const std::string& id, const std::string& adapter) {
    std::string entry = kExpressEntry;
    // Each replace takes the first %s still left, so the id has to be substituted before the
    // adapter.
    entry.replace(entry.find("%s"), 2, id);
    entry.replace(entry.find("%s"), 2, adapter);
    return entry;
}

class NativeExpressMediationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers the native express connector in the class registry alongside
        // ZADMAdNetworkConnector before any mediation answer names it.
        ClassRegistry::shared()
            .add<ZADMAdNetworkConnectorNativeExpressAd, ZADMAdNetworkConnector>();
        ScriptedNativeAdapter::reset();
        // Only paths starting /imp or /fill are logged as pings. Every GET is answered 204, so
        // each ping completes without a body.
        pingLog.record(server, R"(/(imp|fill))");
        server.server().Get(R"(/.*)", [](const httplib::Request&, httplib::Response& response) {
            response.status = 204;
        });
        ASSERT_TRUE(server.start());
        // Points the ad server at the loopback server so the slot's request and its pings stay
        // local. The ASSERTs abort the test if the server or the core page fails to start.
        ZADAdServer::setBaseURL(server.url(""));
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
        makeView();
    }
    void makeView() {
        // A full-width view 80 high. Clearing the EventLog here means each new view, including the
        // one made per case in the waterfall test, starts with no recorded events.
        view = ZADNativeExpressAdView::initWithAdSize(ZADAdSizeMakeFullWidth(80));
        view->setAdUnitID("unit-express");
        view->setRootViewController(root);
        EventLog::clear();
    }
    void TearDown() override {
        // The view is released first, and the core page is ended only if SetUp got far enough to
        // open it.
        view.reset();
        ScriptedNativeAdapter::reset();
        if (corePage) {
            ScriptedCorePage::end(*corePage, environment);
        }
    }

    // `settings` precedes the networks in the answer: empty, or members ending in a comma.
    void mediate(const std::string& networks, const std::string& settings = "") {
        // Loads a request, runs until idle so the whole slot asks for its ad, then answers with
        // {settings"ad_networks": [networks]}. For example, settings "\"settings\": {...}, "
        // yields {"settings": {...}, "ad_networks": [...]}.
        view->loadRequest(ZADRequest::request());
        environment.runUntilIdle();
        answerSlotWithMediation(*view->bannerView()->slot()->wholeSlot(),
                                "{" + settings + R"("ad_networks": [)" + networks + "]}");
        environment.runUntilIdle();
    }

    std::shared_ptr<ZADMAdNetworkConnectorNativeExpressAd> requestingConnector() const {
        // Walks view → banner → slot → whole slot → mediation manager. Returns null if the manager
        // is not a ZADMAdManager or its requesting connector is not a native express connector.
        auto manager = std::dynamic_pointer_cast<ZADMAdManager>(
            view->bannerView()->slot()->wholeSlot()->mediationManager());
        return manager ? std::dynamic_pointer_cast<ZADMAdNetworkConnectorNativeExpressAd>(
                             manager->requestingConnector())
                       : nullptr;
    }

    // Whether the banner inside the view shows the connector's template page.
    bool showsTemplateOf(const ZADMAdNetworkConnectorNativeExpressAd& connector) const {
        const auto& page = connector.templateAdView();
        // Compares raw pointers: the banner's root ad view must be the connector's template page
        // object itself, not just a similar view.
        return page && view->bannerView()->rootAdView().get() == static_cast<UIView*>(page.get());
    }

    TaskEnvironment environment;
    TestHome home;
    PingLog pingLog;
    LoopbackServer server;
    // Not owned here. It is handed back to ScriptedCorePage::end in TearDown.
    FakeWebViewEngine* corePage = nullptr;
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<ZADNativeExpressAdView> view;
};

TEST_F(NativeExpressMediationTest, ANetworksAdBecomesTheTemplatesAssetsAndTheTemplateLoads) {
    ScriptedNativeAdapter::script() = [] {
        // Star rating, store, price, headline, body and call to action are never set in this
        // script; the values checked below are the ones ScriptedMediatedNativeAppInstallAd::init
        // provides.
        auto ad = ScriptedMediatedNativeAppInstallAd::init();
        ad->iconImage =
            ZADNativeAdImage::initWithURLScale(NSURL::URLWithString("https://icons.test/i.png"), 1);
        ad->imageList = {
            ZADNativeAdImage::initWithURLScale(NSURL::URLWithString("https://icons.test/a.png"), 1),
            std::make_shared<NSObject>()}; // not an image: left out
        ad->extras = PlistValue::Dictionary{{"badge", PlistValue("new")}};
        return ad;
    };
    mediate(expressEntry("n1", ScriptedNativeAdapter::kNative));

    ASSERT_EQ(ScriptedNativeAdapter::made().size(), 1u);
    // The recorded request shows the entry's template id 101 and the image loader options the
    // connector passes.
    EXPECT_THAT(ScriptedNativeAdapter::made()[0]->asked(),
                ElementsAre("native 101 / ZADNativeAdImageAdLoaderOptions"));
    auto connector = requestingConnector();
    ASSERT_TRUE(connector);
    // The assets are written as soon as the network delivers, before the template page has loaded.
    ASSERT_TRUE(connector->templateAssets());
    EXPECT_TRUE(connector->templateAdView()) << "the template loads in a web view of its own";
    const auto decoded = ZADJSONAdditions::zad_decodedJSONObject(*connector->templateAssets());
    ASSERT_FALSE(decoded.hasError());
    const PlistValue& document = decoded.value();
    // template_id is written as an array of strings even though the entry names a single id.
    EXPECT_EQ(document["template_id"], PlistValue(PlistValue::Array{PlistValue("101")}));
    const PlistValue& assets = document["assets"];
    EXPECT_EQ(assets["icon"], PlistValue("https://icons.test/i.png"));
    EXPECT_EQ(assets["star_rating"], PlistValue("4.5"));
    EXPECT_EQ(assets["store"], PlistValue("Store"));
    EXPECT_EQ(assets["price"], PlistValue("Free"));
    EXPECT_EQ(assets["headline"], PlistValue("Scripted app"));
    EXPECT_EQ(assets["body"], PlistValue("A network's app"));
    EXPECT_EQ(assets["call_to_action"], PlistValue("Install"));
    // Of the two images only the ZADNativeAdImage's URL survives; the plain NSObject leaves no
    // element behind.
    EXPECT_EQ(assets["images"],
              PlistValue(PlistValue::Array{PlistValue("https://icons.test/a.png")}));
    EXPECT_EQ(assets["extras"]["badge"], PlistValue("new"));
}

TEST_F(NativeExpressMediationTest,
       AnAdWithoutItsFormatsAssetsOrANetworkWithoutNativeAdsFailsAtOnce) {
    ScriptedNativeAdapter::script() = [] {
        auto ad = ScriptedMediatedNativeAppInstallAd::init();
        ad->rating.reset();
        ad->storeText.reset();
        ad->priceText.reset(); // and no icon: none of an app-install ad's own assets
        return ad;
    };
    // n0 names the fill adapter, which has no native support, so it fails. n1 is then asked and
    // fails because its ad lacks its format's assets. Two exit code 2 lines in this order show the
    // waterfall moved on after the first failure.
    mediate(expressEntry("n0", "ZADMScriptedFillAdapter") + "," +
            expressEntry("n1", ScriptedNativeAdapter::kNative));
    EXPECT_THAT(mediationAttemptLines(),
                ElementsAre(HasSubstr("network \"n0\" (ZADMScriptedFillAdapter): exit code 2"),
                            HasSubstr("network \"n1\" (ZADMScriptedNativeAdapter): exit code 2")));
}

// The assets document the page's last "nativeExpressAssets" message carried; null when it
// got none.
std::optional<PlistValue> assetsMessage(const FakeWebViewEngine& page) {
    // Scans every script the page ran and keeps the last one that decodes. The substr strips the
    // prefix and the trailing two characters ");", so ROZU_ReceiveMessage("nativeExpressAssets",
    // {"a":1}); yields {"a":1}. Scripts that fail to decode are skipped.
    const std::string prefix = R"(ROZU_ReceiveMessage("nativeExpressAssets", )";
    std::optional<PlistValue> found;
    for (const auto& script : page.scripts) {
        if (script.starts_with(prefix) && script.ends_with(");")) {
            auto decoded = ZADJSONAdditions::zad_decodedJSONObject(
                script.substr(prefix.size(), script.size() - prefix.size() - 2));
            if (!decoded.hasError()) {
                found = decoded.value();
            }
        }
    }
    return found;
}

TEST_F(NativeExpressMediationTest, ALoadedTemplateGetsItsAssetsAndFillsTheViewWithThePings) {
    ScriptedNativeAdapter::script() = [] { return ScriptedMediatedNativeAppInstallAd::init(); };
    // The entry is spelled out here so it can add fill_urls. The @gw_adnetid@ placeholder in it
    // comes back in the ping as the network id ("/fill?net=n1").
    const auto entry = R"({"id": "n1", "adapters": [")" +
                       std::string(ScriptedNativeAdapter::kNative) +
                       R"("], "template_ids": ["101"], "html_template": "<p>template</p>",
                          "ad_base_url": "https://ads.test/",
                          "fill_urls": [")" +
                       server.url("/fill?net=@gw_adnetid@") + R"("]})";
    mediate(entry);
    auto connector = requestingConnector();
    ASSERT_TRUE(connector);
    // The most recently created web view engine is the template's page.
    FakeWebViewEngine* page = FakeWebViewEngine::latest();
    ASSERT_NE(page, nullptr);
    // The template HTML is loaded with the entry's ad_base_url as its base.
    EXPECT_THAT(page->calls, Contains("html https://ads.test/"));
    // Laid out at the size it is shown at: a page loaded at no size is never painted.
    EXPECT_EQ(connector->templateAdView()->frame().size, view->bannerView()->frame().size);
    EXPECT_TRUE(connector->isLoadingTemplate());
    EXPECT_FALSE(showsTemplateOf(*connector)) << "shown before its page loaded";
    EXPECT_FALSE(assetsMessage(*page)) << "told its assets before its page loaded";

    // Finishing the load is what releases the assets message, shows the template and puts the slot
    // in ValidAd.
    page->finishLoad();
    environment.runUntilIdle();
    EXPECT_FALSE(connector->isLoadingTemplate());
    const auto assets = assetsMessage(*page);
    ASSERT_TRUE(assets) << ::testing::PrintToString(page->scripts);
    EXPECT_EQ((*assets)["template_id"], PlistValue(PlistValue::Array{PlistValue("101")}));
    EXPECT_EQ((*assets)["assets"]["store"], PlistValue("Store"));
    EXPECT_EQ((*assets)["assets"]["headline"], PlistValue("Scripted app"));
    EXPECT_TRUE(showsTemplateOf(*connector));
    EXPECT_EQ(view->bannerView()->slot()->state(), ZADSlot::ValidAd);
    EXPECT_THAT(
        mediationAttemptLines(),
        ElementsAre(HasSubstr("network \"n1\" (ZADMScriptedNativeAdapter): exit code 0 filled")));
    // An extra idle run lets both pings reach the loopback server before the log is taken: the
    // fill ping first, then the impression carrying the ad unit and network id.
    environment.runUntilIdle();
    const auto pings = pingLog.take();
    ASSERT_EQ(pings.size(), 2u) << ::testing::PrintToString(pings);
    EXPECT_EQ(pings[0], "/fill?net=n1");
    EXPECT_THAT(pings[1], HasSubstr("/imp?ad_loc=unit-express&"));
    EXPECT_THAT(pings[1], HasSubstr("&ad_network_id=n1&"));

    // The page's own later loads neither deliver it again nor fail the shown ad.
    page->navigate("https://ads.test/next", UIWebViewNavigationType::Other);
    page->failLoad(NSURLErrorWithCode(NSURLErrorNotConnectedToInternet, "https://ads.test/next"));
    environment.runUntilIdle();
    EXPECT_EQ(mediationAttemptLines().size(), 1u);
    EXPECT_EQ(view->bannerView()->slot()->state(), ZADSlot::ValidAd);
}

TEST_F(NativeExpressMediationTest, ATemplateThatFailsOrNeverLoadsMovesTheWaterfallOn) {
    struct EndCase {
        const char* name;
        std::function<void(FakeWebViewEngine&, TaskEnvironment&)> end;
    };
    const EndCase cases[] = {
        {"fails",
         [](FakeWebViewEngine& page, TaskEnvironment&) {
             page.failLoad(NSURLErrorWithCode(NSURLErrorCannotConnectToHost, "https://ads.test/"));
         }},
        {"never loads",
         [](FakeWebViewEngine&, TaskEnvironment& environment) {
             // Advances the clock by exactly the template's load timeout, which is enough to end
             // the attempt.
             environment.fastForwardBy(ZADMAdNetworkConnectorNativeExpressAd::kTemplateLoadTimeout);
         }},
    };
    ScriptedNativeAdapter::script() = [] { return ScriptedMediatedNativeAppInstallAd::init(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeView();
        // Clearing made() per case makes the count of two below mean that both networks were asked
        // in this case.
        ScriptedNativeAdapter::made().clear();
        // The networks' own time-out lies beyond the template's.
        mediate(expressEntry("n1", ScriptedNativeAdapter::kNative) + "," +
                    expressEntry("n2", ScriptedNativeAdapter::kNative),
                R"("settings": {"ad_network_timeout_millis": 60000}, )");
        // Taken right after mediation, this is the first network's template page. After the first
        // attempt ends, latest() below is the second network's page.
        FakeWebViewEngine* first = FakeWebViewEngine::latest();
        ASSERT_NE(first, nullptr);
        c.end(*first, environment);
        environment.runUntilIdle();
        ASSERT_EQ(ScriptedNativeAdapter::made().size(), 2u) << "the next network is asked";
        auto connector = requestingConnector();
        ASSERT_TRUE(connector);
        FakeWebViewEngine* second = FakeWebViewEngine::latest();
        ASSERT_NE(second, nullptr);
        second->finishLoad();
        environment.runUntilIdle();
        EXPECT_TRUE(showsTemplateOf(*connector));
        EXPECT_THAT(
            mediationAttemptLines(),
            ElementsAre(
                HasSubstr("network \"n1\" (ZADMScriptedNativeAdapter): exit code 2"),
                HasSubstr("network \"n2\" (ZADMScriptedNativeAdapter): exit code 0 filled")));
    }
}

TEST_F(NativeExpressMediationTest, AssetsTooLongForThePageFailTheAttemptWithoutATemplate) {
    ScriptedNativeAdapter::script() = [] {
        auto ad = ScriptedMediatedNativeAppInstallAd::init();
        // A headline of kMaximumAssetsLength characters alone reaches the limit; the other assets
        // and the JSON keys push the document past it.
        ad->headlineText =
            std::string(ZADMAdNetworkConnectorNativeExpressAd::kMaximumAssetsLength, 'h');
        return ad;
    };
    mediate(expressEntry("n1", ScriptedNativeAdapter::kNative));
    EXPECT_THAT(mediationAttemptLines(),
                ElementsAre(HasSubstr("network \"n1\" (ZADMScriptedNativeAdapter): exit code 2")));
    // The only network failed, so the waterfall ends and the slot fails without a template ever
    // being created.
    EXPECT_EQ(view->bannerView()->slot()->state(), ZADSlot::Failed) << "no template to wait for";
}

} // namespace
