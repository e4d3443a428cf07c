// What an interstitial that shows a rewarded video tells a delegate that takes these calls
// too (besides ZADInterstitialDelegate): the video started, the user earned a reward. A
// delegate of another kind hears neither. Told on the thread the page's message arrives
// on (the main thread).
#pragma once

#include <memory>

class ZADAdReward;
class ZADInterstitial;

class ZADInterstitialRewardBasedVideoAdDelegate {
public:
    virtual ~ZADInterstitialRewardBasedVideoAdDelegate() = default;
    virtual void interstitialDidStartPlayingRewardBasedVideoAd(ZADInterstitial& interstitial) {}
    virtual void interstitialDidRewardUserWithReward(ZADInterstitial& interstitial,
                                                     const std::shared_ptr<ZADAdReward>& reward) {}
};
