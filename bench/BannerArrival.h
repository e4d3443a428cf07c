// A banner's delegate that records the end of a load: whether an answer came, and whether it
// was an ad.
#pragma once

#include "ads/formats/public/ZADBannerViewDelegate.h"

class BannerArrival : public ZADBannerViewDelegate {
public:
    void adViewDidReceiveAd(ZADBannerView&) override { arrived = received = true; }
    void adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                           const std::shared_ptr<NSError>&) override {
        arrived = true;
    }
    bool arrived = false;
    bool received = false;
};
