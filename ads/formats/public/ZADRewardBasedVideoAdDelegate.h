// What a rewarded video ad tells its application: an ad arrived or did not, it opened,
// its video started, it closed, the user leaves the application from it, and the reward
// the user earned. Every method is optional: the empty body is a delegate that does not
// listen. Main thread.
#pragma once

#include <memory>

class NSError;
class ZADAdReward;
class ZADRewardBasedVideoAd;

class ZADRewardBasedVideoAdDelegate {
public:
    virtual ~ZADRewardBasedVideoAdDelegate() = default;
    virtual void rewardBasedVideoAdDidReceiveAd(ZADRewardBasedVideoAd& ad) {}
    virtual void rewardBasedVideoAdDidFailToLoadWithError(ZADRewardBasedVideoAd& ad,
                                                          const std::shared_ptr<NSError>& error) {}
    virtual void rewardBasedVideoAdDidOpen(ZADRewardBasedVideoAd& ad) {}
    virtual void rewardBasedVideoAdDidStartPlaying(ZADRewardBasedVideoAd& ad) {}
    virtual void rewardBasedVideoAdDidClose(ZADRewardBasedVideoAd& ad) {}
    virtual void rewardBasedVideoAdWillLeaveApplication(ZADRewardBasedVideoAd& ad) {}
    virtual void
    rewardBasedVideoAdDidRewardUserWithReward(ZADRewardBasedVideoAd& ad,
                                              const std::shared_ptr<ZADAdReward>& reward) {}
};
