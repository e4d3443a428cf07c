// An interstitial's delegate that writes down what it hears, in order: "received",
// "failed CODE", "will present", "failed to present", "will dismiss", "did dismiss".
#pragma once

#include "ads/formats/public/ZADInterstitialDelegate.h"
#include "platform/foundation/NSError.h"

#include <memory>
#include <string>
#include <vector>

class RecordingInterstitialDelegate : public ZADInterstitialDelegate {
public:
    void interstitialDidReceiveAd(ZADInterstitial&) override { heard.push_back("received"); }
    void interstitialDidFailToReceiveAdWithError(ZADInterstitial&,
                                                 const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + std::to_string(error->code()));
    }
    void interstitialWillPresentScreen(ZADInterstitial&) override {
        heard.push_back("will present");
    }
    void interstitialDidFailToPresentScreen(ZADInterstitial&) override {
        heard.push_back("failed to present");
    }
    void interstitialWillDismissScreen(ZADInterstitial&) override {
        heard.push_back("will dismiss");
    }
    void interstitialDidDismissScreen(ZADInterstitial&) override { heard.push_back("did dismiss"); }
    std::vector<std::string> heard;
};
