// A native express view's mediation, over its real banner slot with scripted native
// networks: each network is asked for its entry's templates, the native ad it delivers is
// written as the template's assets (JSON) and the entry's template loads; an ad with none
// of its format's assets, or a network without native ads, fails its attempt at once.
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/ZADAdServer.h"
#include "ads/core/ZADRequest.h"
#include "ads/core/ZADSlot.h"
#include "ads/formats/ZADBannerView.h"
#include "ads/formats/ZADMAdNetworkConnectorNativeExpressAd.h"
#include "ads/formats/ZADNativeAdImage.h"
#include "ads/formats/ZADNativeExpressAdView.h"
#include "ads/mediation/ZADMAdManager.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/core/ScriptedCorePage.h"
#include "tests/support/ads/mediation/MediationAnswer.h"
#include "tests/support/ads/mediation/ScriptedMediatedNativeAppInstallAd.h"
#include "tests/support/ads/mediation/ScriptedNativeAdapter.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr const char* kExpressEntry =
    R"({"id": "%s", "adapters": ["%s"], "template_ids": ["101"],
        "html_template": "<p>template</p>", "ad_base_url": "https://ads.test/"})";

std::string expressEntry(const std::string& id, const std::string& adapter) {
    std::string entry = kExpressEntry;
    entry.replace(entry.find("%s"), 2, id);
    entry.replace(entry.find("%s"), 2, adapter);
    return entry;
}

class NativeExpressMediationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassRegistry::shared().add<ZADMAdNetworkConnectorNativeExpressAd, ZADMAdNetworkConnector>();
        ScriptedNativeAdapter::reset();
        server.server().Get(R"(/.*)", [](const httplib::Request&, httplib::Response& response) {
            response.status = 204;
        });
        ASSERT_TRUE(server.start());
        ZADAdServer::setBaseURL(server.url(""));
        corePage = ScriptedCorePage::open();
        ASSERT_NE(corePage, nullptr);
        view = ZADNativeExpressAdView::initWithAdSize(ZADAdSizeMakeFullWidth(80));
        view->setAdUnitID("unit-express");
        view->setRootViewController(root);
        EventLog::clear();
    }
    void TearDown() override {
        view.reset();
        ScriptedNativeAdapter::reset();
        if (corePage) {
            ScriptedCorePage::end(*corePage, environment);
        }
    }

    void mediate(const std::string& networks) {
        view->loadRequest(ZADRequest::request());
        environment.runUntilIdle();
        answerSlotWithMediation(*view->bannerView()->slot(), R"({"ad_networks": [)" + networks + "]}");
        environment.runUntilIdle();
    }

    std::shared_ptr<ZADMAdNetworkConnectorNativeExpressAd> requestingConnector() const {
        auto manager = std::dynamic_pointer_cast<ZADMAdManager>(view->bannerView()->slot()->mediationManager());
        return manager ? std::dynamic_pointer_cast<ZADMAdNetworkConnectorNativeExpressAd>(
                             manager->requestingConnector())
                       : nullptr;
    }

    TaskEnvironment environment;
    TestHome home;
    LoopbackServer server;
    FakeWebViewEngine* corePage = nullptr;
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<ZADNativeExpressAdView> view;
};

TEST_F(NativeExpressMediationTest, ANetworksAdBecomesTheTemplatesAssetsAndTheTemplateLoads) {
    ScriptedNativeAdapter::script() = [] {
        auto ad = ScriptedMediatedNativeAppInstallAd::init();
        ad->iconImage = ZADNativeAdImage::initWithURLScale(NSURL::URLWithString("https://icons.test/i.png"), 1);
        ad->imageList = {ZADNativeAdImage::initWithURLScale(NSURL::URLWithString("https://icons.test/a.png"), 1),
                         std::make_shared<NSObject>()}; // not an image: left out
        ad->extras = PlistValue::Dictionary{{"badge", PlistValue("new")}};
        return ad;
    };
    mediate(expressEntry("n1", ScriptedNativeAdapter::kNative));

    ASSERT_EQ(ScriptedNativeAdapter::made().size(), 1u);
    EXPECT_THAT(ScriptedNativeAdapter::made()[0]->asked(),
                ElementsAre("native 101 / ZADNativeAdImageAdLoaderOptions"));
    auto connector = requestingConnector();
    ASSERT_TRUE(connector);
    ASSERT_TRUE(connector->templateAssets());
    EXPECT_TRUE(connector->templateAdView()) << "the template loads in a web view of its own";
    const auto decoded = ZADJSONAdditions::zad_decodedJSONObject(*connector->templateAssets());
    ASSERT_FALSE(decoded.hasError());
    const PlistValue& document = decoded.value();
    EXPECT_EQ(document["template_id"], PlistValue(PlistValue::Array{PlistValue("101")}));
    const PlistValue& assets = document["assets"];
    EXPECT_EQ(assets["icon"], PlistValue("https://icons.test/i.png"));
    EXPECT_EQ(assets["star_rating"], PlistValue("4.5"));
    EXPECT_EQ(assets["store"], PlistValue("Store"));
    EXPECT_EQ(assets["price"], PlistValue("Free"));
    EXPECT_EQ(assets["headline"], PlistValue("Scripted app"));
    EXPECT_EQ(assets["body"], PlistValue("A network's app"));
    EXPECT_EQ(assets["call_to_action"], PlistValue("Install"));
    EXPECT_EQ(assets["images"], PlistValue(PlistValue::Array{PlistValue("https://icons.test/a.png")}));
    EXPECT_EQ(assets["extras"]["badge"], PlistValue("new"));
}

TEST_F(NativeExpressMediationTest, AnAdWithoutItsFormatsAssetsOrANetworkWithoutNativeAdsFailsAtOnce) {
    ScriptedNativeAdapter::script() = [] {
        auto ad = ScriptedMediatedNativeAppInstallAd::init();
        ad->rating.reset();
        ad->storeText.reset();
        ad->priceText.reset(); // and no icon: none of an app-install ad's own assets
        return ad;
    };
    mediate(expressEntry("n0", "ZADMScriptedFillAdapter") + "," +
            expressEntry("n1", ScriptedNativeAdapter::kNative));
    EXPECT_THAT(mediationAttemptLines(),
                ElementsAre(HasSubstr("network n0 (ZADMScriptedFillAdapter): exit code 2"),
                            HasSubstr("network n1 (ZADMScriptedNativeAdapter): exit code 2")));
}

} // namespace
