// The handler of the in-app purchases ads offer: the application's own, or the engine's
// default purchase flow when the application turned it on. The purchase is built where
// the ad's actions are carried out (the rendering layer); the slot only hands it over.
// Main thread.
#pragma once

#include <memory>

class ZADInAppPurchase;

class ZADInAppPurchaseDelegate {
public:
    virtual ~ZADInAppPurchaseDelegate() = default;
    virtual void didReceiveInAppPurchase(const std::shared_ptr<ZADInAppPurchase>& purchase) = 0;
};
