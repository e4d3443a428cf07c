// The application's handler of the in-app purchases its ads offer. Main thread.
#pragma once

#include <memory>

class ZADInAppPurchase;

class ZADInAppPurchaseDelegate {
public:
    virtual ~ZADInAppPurchaseDelegate() = default;
    virtual void didReceiveInAppPurchase(const std::shared_ptr<ZADInAppPurchase>& purchase) = 0;
};
