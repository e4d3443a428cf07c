// The recording delegate that takes a rewarded video's calls too: "video start" and
// "reward TYPE AMOUNT".
#pragma once

#include "ads/formats/reward/ZADInterstitialRewardBasedVideoAdDelegate.h"
#include "ads/render/public/ZADAdReward.h"
#include "tests/support/ads/formats/RecordingInterstitialDelegate.h"

// Shares heard with RecordingInterstitialDelegate, so reward and video calls land in the same
// ordered list as the interstitial's events.
class RecordingRewardInterstitialDelegate : public RecordingInterstitialDelegate,
                                            public ZADInterstitialRewardBasedVideoAdDelegate {
public:
    void interstitialDidStartPlayingRewardBasedVideoAd(ZADInterstitial&) override {
        heard.push_back("video start");
    }
    void interstitialDidRewardUserWithReward(ZADInterstitial&,
                                             const std::shared_ptr<ZADAdReward>& reward) override {
        // The cast drops any fraction, so an amount of 2.9 is written as 2.
        heard.push_back("reward " + reward->type() + " " +
                        std::to_string(static_cast<long>(reward->amount())));
    }
};
