// What a custom native ad event tells the engine (the custom-events adapter is its
// delegate). Main thread.
#pragma once

#include <memory>

class NSError;
class NSObject;
class ZADCustomEventNativeAd;

class ZADCustomEventNativeAdDelegate {
public:
    virtual ~ZADCustomEventNativeAdDelegate() = default;

    // The native ad the custom event's network delivered: an object that adopts
    // ZADMediatedNativeAppInstallAd or ZADMediatedNativeContentAd.
    virtual void customEventNativeAdDidReceiveMediatedNativeAd(ZADCustomEventNativeAd&,
                                                               const std::shared_ptr<NSObject>&) {}
    virtual void customEventNativeAdDidFailToLoadWithError(ZADCustomEventNativeAd&,
                                                           const std::shared_ptr<NSError>&) {}
};
