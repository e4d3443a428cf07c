// What a dynamic-height search banner view tells its owner (the search banner): an ad
// arrived, none could be had, the ads' height changed, the user followed an ad's link.
// Every method is optional: the empty body is an owner that does not listen. Main thread.
#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>

class NSError;
class NSURL;
class ZADDynamicHeightSearchBannerView;

class ZADDynamicHeightSearchBannerViewDelegate {
public:
    virtual ~ZADDynamicHeightSearchBannerViewDelegate() = default;
    virtual void bannerViewDidReceiveAd(ZADDynamicHeightSearchBannerView& bannerView) {}
    virtual void bannerViewDidFailToReceiveAdWithError(ZADDynamicHeightSearchBannerView& bannerView,
                                                       const std::shared_ptr<NSError>& error) {}
    virtual void bannerViewDidUpdateDesiredContentSize(ZADDynamicHeightSearchBannerView& bannerView,
                                                       CGSize size) {}
    virtual void bannerViewDidReceiveLandingPageURL(ZADDynamicHeightSearchBannerView& bannerView,
                                                    const std::shared_ptr<NSURL>& URL) {}
};
