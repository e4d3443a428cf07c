// What the application gives the engine's default purchase flow: it hears each paid
// purchase (and must deliver it, then finish it), and may refuse a purchase before it
// starts (without an answer, every purchase starts). Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

class ZADDefaultInAppPurchase;

class ZADDefaultInAppPurchaseDelegate {
public:
    virtual ~ZADDefaultInAppPurchaseDelegate() = default;
    virtual void
    userDidPayForPurchase(const std::shared_ptr<ZADDefaultInAppPurchase>& purchase) = 0;
    virtual std::optional<bool>
    shouldStartPurchaseForProductIDQuantity(const std::string& productID, long quantity) {
        return std::nullopt;
    }
};
