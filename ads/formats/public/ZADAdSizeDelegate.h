// Told before a banner view takes the size its fluid ad's content asked for. Main thread.
#pragma once

#include "ads/core/public/ZADAdSize.h"

class ZADBannerView;

class ZADAdSizeDelegate {
public:
    virtual ~ZADAdSizeDelegate() = default;
    virtual void adViewWillChangeAdSizeTo(ZADBannerView& bannerView, ZADAdSize size) = 0;
};
