// The own network's adapter end to end on the real web engine against our ad server, the
// engine's mediation and its adapters registered as the engine registers them: a mediation
// unit whose only network is the own one is filled by the server's own banner creative, a
// banner the waterfall alone refreshes; and a rewarded video waterfall passes a network that
// fails and loads, presents and rewards through the own network's private reward ad.
#include "ads/adapters/ZADAdaptersClasses.h"
#include "ads/base/ZADAdServer.h"
#include "ads/core/ZADRequest.h"
#include "ads/core/ZADSlot.h"
#include "ads/formats/ZADBannerView.h"
#include "ads/formats/ZADBannerViewDelegate.h"
#include "ads/formats/ZADRewardBasedVideoAd.h"
#include "ads/formats/ZADRewardBasedVideoAdDelegate.h"
#include "ads/mediation/ZADMediationClasses.h"
#include "ads/render/ZADAdReward.h"
#include "ads/render/ZADAdView.h"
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

#include <algorithm>

using ::testing::ElementsAre;

namespace {

class OwnNetworkBannerDelegate : public ZADBannerViewDelegate {
public:
    void adViewDidReceiveAd(ZADBannerView&) override { heard.push_back("received"); }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + std::to_string(error->code()) + " " +
                        error->localizedDescription());
    }
    std::vector<std::string> heard;
};

class OwnNetworkOnAdServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.error(), "");
        // Mediation and the built-in adapters, as the engine's set-up registers them (again
        // harmless).
        registerAdsMediationClasses();
        registerAdsAdaptersClasses();
        ZADAdServer::setBaseURL(server.baseURL());
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
        window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
        root = UIViewController::init();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // Whether the server has had (or soon has) a request of the path with that value.
    bool serverHad(const std::string& path, const std::string& name, const std::string& value) {
        return turnMainContextUntil([&] { return server.hadRequest(path, name, value); });
    }

    TaskEnvironment environment;
    TestHome home;
    RunningAdServer server;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
};

TEST_F(OwnNetworkOnAdServer, AMediationUnitIsFilledByTheServersOwnBannerCreative) {
    auto banner = ZADBannerView::initWithAdSize(kZADAdSizeBanner);
    auto delegate = std::make_shared<OwnNetworkBannerDelegate>();
    banner->setDelegate(delegate);
    banner->setAdUnitID("mediation-own-network");
    banner->setRootViewController(root);
    root->view()->addSubview(banner);
    banner->loadRequest(ZADRequest::request());
    ASSERT_TRUE(turnMainContextUntil([&] { return !delegate->heard.empty(); }));
    EXPECT_THAT(delegate->heard, ElementsAre("received"));
    EXPECT_EQ(banner->slot()->adNetworkClassName(), "ZADMAdapterZividoVaZerAds");

    // The network's ad is a banner of the engine's own, on the entry's unit, that the
    // waterfall alone refreshes.
    auto ownBanner = std::dynamic_pointer_cast<ZADBannerView>(banner->mediatedAdView());
    ASSERT_TRUE(ownBanner);
    EXPECT_EQ(ownBanner->adUnitID(), "own-network-house");
    EXPECT_FALSE(ownBanner->slot()->reloadable());
    EXPECT_TRUE(serverHad("/ads", "slotname", "own-network-house"));
    EXPECT_TRUE(serverHad("/fill", "unit", "mediation-own-network"));
    EXPECT_TRUE(serverHad("/zadpage/impression", "unit", "own-network-house"))
        << "the own creative was never shown";
}

class OwnNetworkRewardDelegate : public ZADRewardBasedVideoAdDelegate {
public:
    void rewardBasedVideoAdDidReceiveAd(ZADRewardBasedVideoAd&) override { heard.push_back("received"); }
    void rewardBasedVideoAdDidFailToLoadWithError(ZADRewardBasedVideoAd&,
                                                  const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + std::to_string(error->code()) + " " +
                        error->localizedDescription());
    }
    void rewardBasedVideoAdDidOpen(ZADRewardBasedVideoAd&) override { heard.push_back("open"); }
    void rewardBasedVideoAdDidRewardUserWithReward(ZADRewardBasedVideoAd&,
                                                   const std::shared_ptr<ZADAdReward>& reward) override {
        heard.push_back("reward " + reward->type());
    }
    bool heardThat(const std::string& event) const {
        return std::find(heard.begin(), heard.end(), event) != heard.end();
    }
    std::vector<std::string> heard;
};

// The ad's web view on a screen.
std::shared_ptr<ZADAdView> adViewIn(const std::shared_ptr<UIView>& view) {
    if (auto adView = std::dynamic_pointer_cast<ZADAdView>(view)) {
        return adView;
    }
    for (const auto& subview : view->subviews()) {
        if (auto adView = adViewIn(subview)) {
            return adView;
        }
    }
    return nullptr;
}

TEST_F(OwnNetworkOnAdServer, ARewardWaterfallPassesAFailingNetworkAndRewardsThroughTheOwnOne) {
    auto reward = ZADRewardBasedVideoAd::sharedInstance();
    auto delegate = std::make_shared<OwnNetworkRewardDelegate>();
    reward->setDelegate(delegate);
    reward->loadRequestWithAdUnitID(ZADRequest::request(), "mediation-reward");
    ASSERT_TRUE(turnMainContextUntil([&] { return !delegate->heard.empty(); }));
    ASSERT_THAT(delegate->heard, ElementsAre("received"));
    // Each network was asked on its own entry's unit.
    EXPECT_TRUE(server.hadRequest("/ads", "slotname", "not-found"));
    EXPECT_TRUE(server.hadRequest("/ads", "slotname", "reward-demo"));
    EXPECT_TRUE(serverHad("/fill", "net", "own-network-reward"));

    reward->presentFromRootViewController(root);
    environment.fastForwardBy(1); // the presentation's transition
    ASSERT_TRUE(turnMainContextUntil([&] { return delegate->heardThat("open"); }));
    ASSERT_TRUE(root->presentedViewController());
    auto adView = adViewIn(root->presentedViewController()->view());
    ASSERT_TRUE(adView);
    // The page grants what its video grants at its end.
    adView->stringByEvaluatingJavaScriptFromString(
        "ROZU_send('reward', {action: 'grant', type: 'coins', amount: '10'})");
    EXPECT_TRUE(turnMainContextUntil([&] { return delegate->heardThat("reward coins"); }));
    EXPECT_TRUE(serverHad("/imp", "event", "rewarded"));
}

} // namespace
