// The engine's default purchase flow, which the application may turn on instead of
// handling the purchases its ads offer itself: it looks the product up in the store (the
// product cache first), adds a payment of the purchase's quantity to the payment queue,
// and matches the queue's transactions to the purchases it started. A paid one goes to
// the application's delegate as a ZADDefaultInAppPurchase, which the application
// finishes; a failed one reports cancel (the user cancelled) or error and is finished at
// once. A product the store does not know reports "invalid product", is logged and shown
// to the user ("Whoops!"). While on, it also reports transactions it did not start (the
// application's own purchases), each with a purchase of its own. Main thread.
#pragma once

#include "ads/core/public/ZADInAppPurchaseDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/storekit/SKPaymentTransactionObserver.h"

#include <memory>
#include <vector>

class SKProduct;
class ZADDefaultInAppPurchaseDelegate;
class ZADInAppPurchase;

class ZADDefaultInAppPurchaseFlow : public NSObject,
                                    public ZADInAppPurchaseDelegate,
                                    public SKPaymentTransactionObserver {
    NS_OBJECT(ZADDefaultInAppPurchaseFlow)
public:
    static constexpr const char* kUnavailableTitle = "Whoops!";
    static constexpr const char* kUnavailableMessage =
        "Sorry, the product is currently unavailable.";
    static constexpr const char* kInvalidProductMessage =
        "\"%@\" is not a valid product ID or could not be validated. Verify your ad configuration.";

    static std::shared_ptr<ZADDefaultInAppPurchaseFlow> sharedInstance();
    static void resetForTesting();

    bool isDefaultPurchaseFlowEnabled() const { return delegate_ != nullptr; }
    // Refused when it is the current delegate or does not adopt
    // ZADDefaultInAppPurchaseDelegate.
    void enableDefaultPurchaseFlowWithDelegate(const std::shared_ptr<NSObject>& delegate);
    // It lets go of the purchases under way: it will hear of their transactions no more, and
    // one whose product is still being looked up makes no payment.
    void disableDefaultPurchaseFlow();

    void didReceiveInAppPurchase(const std::shared_ptr<ZADInAppPurchase>& purchase) override;
    void paymentQueueUpdatedTransactions(
        SKPaymentQueue& queue,
        const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) override;

    const std::vector<std::shared_ptr<ZADInAppPurchase>>& activeInAppPurchases() const {
        return activeInAppPurchases_;
    }

private:
    ZADDefaultInAppPurchaseFlow() = default;
    ZADDefaultInAppPurchaseDelegate* typedDelegate() const;
    void purchaseProductInAppPurchase(const std::shared_ptr<SKProduct>& product,
                                      const std::shared_ptr<ZADInAppPurchase>& purchase);
    void completeTransaction(const std::shared_ptr<SKPaymentTransaction>& transaction);
    void failedTransaction(const std::shared_ptr<SKPaymentTransaction>& transaction);
    void enqueueInAppPurchase(const std::shared_ptr<ZADInAppPurchase>& purchase);
    std::shared_ptr<ZADInAppPurchase>
    dequeueInAppPurchaseForTransaction(const SKPaymentTransaction& transaction);
    void notifyUserOfUnavailableProduct();

    std::vector<std::shared_ptr<ZADInAppPurchase>> activeInAppPurchases_;
    // The purchases whose product the store is asked for: the only hold on them, so that
    // turning the flow off lets them go before any payment is made.
    std::vector<std::shared_ptr<ZADInAppPurchase>> lookingUp_;
    std::shared_ptr<NSObject> delegate_;
};
