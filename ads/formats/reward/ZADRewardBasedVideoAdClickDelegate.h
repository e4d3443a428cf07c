// The click of a rewarded video ad, told only to a delegate that is also one of these.
#pragma once

class ZADRewardBasedVideoAd;

class ZADRewardBasedVideoAdClickDelegate {
public:
    virtual ~ZADRewardBasedVideoAdClickDelegate() = default;
    virtual void rewardBasedVideoAdDidReceiveAdClick(ZADRewardBasedVideoAd& ad) {}
};
