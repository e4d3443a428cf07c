// The own network's adapter end to end on the real web engine against our ad server, the
// engine's mediation and its adapters registered as the engine registers them: a mediation
// unit whose only network is the own one is filled by the server's own banner creative, a
// banner the waterfall alone refreshes; and a rewarded video waterfall passes a network that
// fails and loads, presents and rewards through the own network's private reward ad.
#include "ads/core/ZADSlot.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADRewardBasedVideoAd.h"
#include "ads/formats/public/ZADRewardBasedVideoAdDelegate.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/public/ZADAdReward.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIViewController.h"
#include "tests/adserver/page/MediationOnAdServerTest.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::ElementsAre;

namespace {

using OwnNetworkOnAdServer = MediationOnAdServerTest;

TEST_F(OwnNetworkOnAdServer, AMediationUnitIsFilledByTheServersOwnBannerCreative) {
    startBanner("mediation-own-network");
    ASSERT_TRUE(turnMainContextUntil([&] { return !delegate->heard.empty(); }));
    EXPECT_THAT(delegate->heard, ElementsAre("received"));
    EXPECT_EQ(banner->slot()->wholeSlot()->adNetworkClassName(), "ZADMAdapterZividoVaZerAds");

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
    void rewardBasedVideoAdDidReceiveAd(ZADRewardBasedVideoAd&) override {
        heard.push_back("received");
    }
    void rewardBasedVideoAdDidFailToLoadWithError(ZADRewardBasedVideoAd&,
                                                  const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + std::to_string(error->code()) + " " +
                        error->localizedDescription());
    }
    void rewardBasedVideoAdDidOpen(ZADRewardBasedVideoAd&) override { heard.push_back("open"); }
    void
    rewardBasedVideoAdDidRewardUserWithReward(ZADRewardBasedVideoAd&,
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
    auto rewardDelegate = std::make_shared<OwnNetworkRewardDelegate>();
    reward->setDelegate(rewardDelegate);
    reward->loadRequestWithAdUnitID(ZADRequest::request(), "mediation-reward");
    ASSERT_TRUE(turnMainContextUntil([&] { return !rewardDelegate->heard.empty(); }));
    ASSERT_THAT(rewardDelegate->heard, ElementsAre("received"));
    // Each network was asked on its own entry's unit.
    EXPECT_TRUE(server.hadRequest("/ads", "slotname", "not-found"));
    EXPECT_TRUE(server.hadRequest("/ads", "slotname", "reward-demo"));
    EXPECT_TRUE(serverHad("/fill", "net", "own-network-reward"));

    reward->presentFromRootViewController(root);
    environment.fastForwardBy(1); // the presentation's transition
    ASSERT_TRUE(turnMainContextUntil([&] { return rewardDelegate->heardThat("open"); }));
    ASSERT_TRUE(root->presentedViewController());
    auto adView = adViewIn(root->presentedViewController()->view());
    ASSERT_TRUE(adView);
    // The page grants what its video grants at its end.
    adView->stringByEvaluatingJavaScriptFromString(
        "ROZU_send('reward', {action: 'grant', type: 'coins', amount: '10'})");
    EXPECT_TRUE(turnMainContextUntil([&] { return rewardDelegate->heardThat("reward coins"); }));
    EXPECT_TRUE(serverHad("/imp", "event", "rewarded"));
}

} // namespace
