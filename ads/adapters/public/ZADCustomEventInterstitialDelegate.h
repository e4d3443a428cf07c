// What a custom interstitial event tells the engine about its ad and its screen (the
// custom-events adapter is its delegate). Main thread.
#pragma once

#include <memory>

class NSError;
class NSObject;
class ZADCustomEventInterstitial;

class ZADCustomEventInterstitialDelegate {
public:
    virtual ~ZADCustomEventInterstitialDelegate() = default;

    virtual void customEventInterstitialDidReceiveAd(ZADCustomEventInterstitial&) {}
    // The same, with the network's ad object.
    virtual void customEventInterstitialDidReceiveAd(ZADCustomEventInterstitial&,
                                                     const std::shared_ptr<NSObject>&) {}
    virtual void customEventInterstitialDidFailAd(ZADCustomEventInterstitial&,
                                                  const std::shared_ptr<NSError>&) {}
    virtual void customEventInterstitialWasClicked(ZADCustomEventInterstitial&) {}
    virtual void customEventInterstitialWillPresent(ZADCustomEventInterstitial&) {}
    virtual void customEventInterstitialWillDismiss(ZADCustomEventInterstitial&) {}
    virtual void customEventInterstitialDidDismiss(ZADCustomEventInterstitial&) {}
    virtual void customEventInterstitialWillLeaveApplication(ZADCustomEventInterstitial&) {}
};
