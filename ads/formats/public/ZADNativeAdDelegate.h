// What a native ad tells the application of the screens its clicks open and of leaving
// the application. Every method is optional. Main thread.
#pragma once

class ZADNativeAd;

class ZADNativeAdDelegate {
public:
    virtual ~ZADNativeAdDelegate() = default;
    virtual void nativeAdWillPresentScreen(ZADNativeAd& nativeAd) {}
    virtual void nativeAdWillDismissScreen(ZADNativeAd& nativeAd) {}
    virtual void nativeAdDidDismissScreen(ZADNativeAd& nativeAd) {}
    virtual void nativeAdWillLeaveApplication(ZADNativeAd& nativeAd) {}
};
