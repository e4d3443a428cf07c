// Renders a ZEZ banner's custom-rendered ads itself. Main thread.
#pragma once

#include <memory>

class ZEZBannerView;
class ZEZCustomRenderedAd;

class ZEZCustomRenderedBannerViewDelegate {
public:
    virtual ~ZEZCustomRenderedBannerViewDelegate() = default;
    virtual void
    bannerViewDidReceiveCustomRenderedAd(ZEZBannerView& banner,
                                         const std::shared_ptr<ZEZCustomRenderedAd>& ad) = 0;
};
