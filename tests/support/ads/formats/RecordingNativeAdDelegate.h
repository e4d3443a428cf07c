// A native ad's delegate that writes down the screen events it hears, in order ("will
// present", "will dismiss", "did dismiss", "will leave").
#pragma once

#include "ads/formats/public/ZADNativeAdDelegate.h"

#include <string>
#include <vector>

class RecordingNativeAdDelegate : public ZADNativeAdDelegate {
public:
    void nativeAdWillPresentScreen(ZADNativeAd&) override { heard.push_back("will present"); }
    void nativeAdWillDismissScreen(ZADNativeAd&) override { heard.push_back("will dismiss"); }
    void nativeAdDidDismissScreen(ZADNativeAd&) override { heard.push_back("did dismiss"); }
    void nativeAdWillLeaveApplication(ZADNativeAd&) override { heard.push_back("will leave"); }
    std::vector<std::string> heard;
};
