// The HTML adapter end to end on the real web engine against our ad server, through a real
// banner's slot and the engine's mediation with its adapters registered as the engine
// registers them: a unit whose first network's page passes back and whose second paints its
// creative is filled by the second (its pixels on screen), and a unit whose only network
// passes back ends in no fill, pinged as such.
#include "ads/adapters/ZADAdaptersClasses.h"
#include "ads/adapters/ZADMAdapterHTML.h"
#include "ads/base/ZADAdServer.h"
#include "ads/core/ZADRequest.h"
#include "ads/core/ZADSlot.h"
#include "ads/formats/ZADBannerView.h"
#include "ads/formats/ZADBannerViewDelegate.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/mediation/ZADMediationClasses.h"
#include "ads/render/ZADAdViewRenderedChecker.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace {

class HTMLNetworkBannerDelegate : public ZADBannerViewDelegate {
public:
    void adViewDidReceiveAd(ZADBannerView&) override { heard.push_back("received"); }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + std::to_string(error->code()) + " " +
                        error->localizedDescription());
    }
    std::vector<std::string> heard;
};

class HTMLAdapterOnAdServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.error(), "");
        registerAdsMediationClasses();
        registerAdsAdaptersClasses();
        ZADAdServer::setBaseURL(server.baseURL());
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
        window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
        root = UIViewController::init();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // A banner of the unit asked for an ad; what its delegate heard first.
    std::vector<std::string> loadBanner(const std::string& unit) {
        banner = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
        banner->setDelegate(delegate);
        banner->setAdUnitID(unit);
        banner->setRootViewController(root);
        root->view()->addSubview(banner);
        banner->loadRequest(ZADRequest::request());
        // The rendered checks, like the networks' time-outs, run on the mock clock: it moves
        // on only once the engine has painted the asked network's page.
        EXPECT_TRUE(turnMainContextUntil([&] {
            if (askedPagePainted()) {
                environment.fastForwardBy(ZADMAdapterHTML::kCheckInterval);
            }
            return !delegate->heard.empty();
        }));
        return delegate->heard;
    }

    bool askedPagePainted() const {
        auto manager = std::dynamic_pointer_cast<ZADMAdManager>(banner->slot()->mediationManager());
        const auto& connector = manager ? manager->requestingConnector() : nullptr;
        auto adapter =
            connector ? std::dynamic_pointer_cast<ZADMAdapterHTML>(connector->adapter()) : nullptr;
        return adapter && adapter->webView() && adapter->webView()->pageSnapshot();
    }

    bool serverHad(const std::string& path, const std::string& name, const std::string& value) {
        return turnMainContextUntil([&] { return server.hadRequest(path, name, value); });
    }

    TaskEnvironment environment;
    TestHome home;
    RunningAdServer server;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<ZADBannerView> banner;
    std::shared_ptr<HTMLNetworkBannerDelegate> delegate =
        std::make_shared<HTMLNetworkBannerDelegate>();
};

TEST_F(HTMLAdapterOnAdServer, APassbackIsPassedAndAPaintingNetworkFillsTheBanner) {
    EXPECT_THAT(loadBanner("mediation-html-fill"), ElementsAre("received"));
    EXPECT_EQ(banner->slot()->adNetworkClassName(), "ZADMAdapterHTML");
    // The delivered view is the network's page, painted.
    auto webView = std::dynamic_pointer_cast<UIWebView>(banner->mediatedAdView());
    ASSERT_TRUE(webView);
    ASSERT_TRUE(webView->pageSnapshot()) << "delivered before the page had painted";
    EXPECT_LT(ZADAdViewRenderedChecker::percentOfViewOfColor(*webView,
                                                             UIColor::clearColor().get()),
              ZADAdViewRenderedChecker::kRenderedShare);
    EXPECT_TRUE(serverHad("/fill", "net", "html-network"));
    EXPECT_TRUE(serverHad("/imp", "net", "html-network"));
    EXPECT_FALSE(server.hadRequest("/nofill", "unit", "mediation-html-fill"));
}

TEST_F(HTMLAdapterOnAdServer, AUnitWhoseOnlyNetworkPassesBackEndsInNoFill) {
    EXPECT_THAT(loadBanner("mediation-html-passback"), ElementsAre(StartsWith("failed 9 ")));
    EXPECT_TRUE(serverHad("/nofill", "unit", "mediation-html-passback"));
    EXPECT_FALSE(server.hadRequest("/fill", "unit", "mediation-html-passback"));
}

} // namespace
