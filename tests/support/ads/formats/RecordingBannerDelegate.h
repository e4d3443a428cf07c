// A banner's delegate that writes down what it hears, in order: "received", or
// "failed CODE DESCRIPTION".
#pragma once

#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "platform/foundation/NSError.h"

#include <memory>
#include <string>
#include <vector>

class RecordingBannerDelegate : public ZADBannerViewDelegate {
public:
    void adViewDidReceiveAd(ZADBannerView&) override { heard.push_back("received"); }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + std::to_string(error->code()) + " " +
                        error->localizedDescription());
    }
    std::vector<std::string> heard;
};
