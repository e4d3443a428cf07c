// Renders and shows a ZEZ interstitial's custom-rendered ads itself. Main thread.
#pragma once

#include <memory>

class ZEZCustomRenderedAd;
class ZEZInterstitial;

class ZEZCustomRenderedInterstitialDelegate {
public:
    virtual ~ZEZCustomRenderedInterstitialDelegate() = default;
    virtual void
    interstitialDidReceiveCustomRenderedAd(ZEZInterstitial& interstitial,
                                           const std::shared_ptr<ZEZCustomRenderedAd>& ad) = 0;
};
