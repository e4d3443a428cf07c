// What a native express ad view tells its application: the banner's callbacks under the
// native express names. Every method is optional: the empty body is a delegate that does
// not listen. Main thread.
#pragma once

#include <memory>

class NSError;
class ZADNativeExpressAdView;

class ZADNativeExpressAdViewDelegate {
public:
    virtual ~ZADNativeExpressAdViewDelegate() = default;
    virtual void nativeExpressAdViewDidReceiveAd(ZADNativeExpressAdView& adView) {}
    virtual void
    nativeExpressAdViewDidFailToReceiveAdWithError(ZADNativeExpressAdView& adView,
                                                   const std::shared_ptr<NSError>& error) {}
    virtual void nativeExpressAdViewWillPresentScreen(ZADNativeExpressAdView& adView) {}
    virtual void nativeExpressAdViewWillDismissScreen(ZADNativeExpressAdView& adView) {}
    virtual void nativeExpressAdViewDidDismissScreen(ZADNativeExpressAdView& adView) {}
    virtual void nativeExpressAdViewWillLeaveApplication(ZADNativeExpressAdView& adView) {}
};
