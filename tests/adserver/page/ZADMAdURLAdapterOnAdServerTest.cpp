// The ad URL adapter end to end against our own ad server on the real engine: a banner
// whose unit answers a mediation configuration naming the adapter is filled through it:
// the core page fetches the network's ad from the server and hands it back ready, the
// adapter's own banner renders it, and the server hears the network's request and the
// fill ping.
#include "ads/adapters/ZADMAdURLAdapter.h"
#include "ads/base/ZADAdServer.h"
#include "ads/core/ZADRequest.h"
#include "ads/core/ZADSlot.h"
#include "ads/formats/ZADBannerView.h"
#include "ads/formats/ZADBannerViewDelegate.h"
#include "ads/mediation/ZADMediationClasses.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

namespace {

class AdURLBannerHeard : public ZADBannerViewDelegate {
public:
    void adViewDidReceiveAd(ZADBannerView&) override { lines.push_back("received"); }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>& error) override {
        lines.push_back("failed " + std::to_string(error->code()) + " " +
                        error->localizedDescription());
    }
    std::vector<std::string> lines;
};

class AdURLAdapterOnAdServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.error(), "");
        // This program sets up the formats alone; the mediation layer and the adapter join
        // here (again harmless).
        registerAdsMediationClasses();
        ZADMAdURLAdapter::registerClass();
        ZADAdServer::setBaseURL(server.baseURL());
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
        window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
        root = UIViewController::init();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // The hits on that path whose query has that value under that name.
    size_t hitsOn(const std::string& path, const std::string& name, const std::string& value) {
        size_t count = 0;
        for (const auto& hit : server.hits()) {
            if (hit.value("path", "") == path && hit.contains("query") &&
                hit["query"].value(name, "") == value) {
                ++count;
            }
        }
        return count;
    }

    TaskEnvironment environment;
    TestHome home;
    RunningAdServer server;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
};

TEST_F(AdURLAdapterOnAdServer, ABannerIsFilledWithTheAdTheCorePageFetched) {
    auto heard = std::make_shared<AdURLBannerHeard>();
    auto banner = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
    banner->setAdUnitID("mediation-ad-url");
    banner->setRootViewController(root);
    banner->setDelegate(heard);
    root->view()->addSubview(banner);
    banner->loadRequest(ZADRequest::request());
    ASSERT_TRUE(turnMainContextUntil([&] { return !heard->lines.empty(); }));
    EXPECT_THAT(heard->lines, ::testing::ElementsAre("received"));
    EXPECT_EQ(banner->slot()->adNetworkClassName(), std::optional<std::string>("ZADMAdURLAdapter"));
    ASSERT_NE(banner->mediatedAdView(), nullptr);
    // The network's request reached the server through the core page, and the fill was told.
    EXPECT_EQ(hitsOn("/ads", "network_id", "ad-url-network"), 1u);
    EXPECT_EQ(hitsOn("/ads", "adapterless_mediation", "1"), 1u);
    EXPECT_TRUE(
        turnMainContextUntil([&] { return hitsOn("/fill", "unit", "mediation-ad-url") == 1; }));
    banner->removeFromSuperview();
}

} // namespace
