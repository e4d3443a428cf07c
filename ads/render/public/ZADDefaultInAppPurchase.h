// A purchase the default flow saw paid: the application delivers the product, then calls
// `finishTransaction`, which closes the store's transaction and reports success to the
// ad's purchase. A second call finds nothing left to finish or report. Main thread.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>
#include <string>

class NSObject;
class SKPaymentTransaction;
class ZADInAppPurchase;

class ZADDefaultInAppPurchase : public NSObject {
    NS_OBJECT(ZADDefaultInAppPurchase)
public:
    static std::shared_ptr<ZADDefaultInAppPurchase>
    initWithProductIDQuantityTransactionInAppPurchase(
        std::string productID, long quantity, std::shared_ptr<SKPaymentTransaction> transaction,
        std::shared_ptr<ZADInAppPurchase> purchase);

    // The engine's default purchase flow, for the application: on with a delegate (an
    // object adopting ZADDefaultInAppPurchaseDelegate; any other is refused), off again.
    static void enableDefaultPurchaseFlowWithDelegate(const std::shared_ptr<NSObject>& delegate);
    static void disableDefaultPurchaseFlow();

    const std::string& productID() const { return productID_; }
    long quantity() const { return quantity_; }
    const std::shared_ptr<SKPaymentTransaction>& paymentTransaction() const { return transaction_; }
    const std::shared_ptr<ZADInAppPurchase>& inAppPurchase() const { return purchase_; }

    void finishTransaction();

private:
    ZADDefaultInAppPurchase(std::string productID, long quantity,
                            std::shared_ptr<SKPaymentTransaction> transaction,
                            std::shared_ptr<ZADInAppPurchase> purchase)
        : productID_(std::move(productID)), quantity_(quantity),
          transaction_(std::move(transaction)), purchase_(std::move(purchase)) {}

    std::string productID_;
    long quantity_;
    std::shared_ptr<SKPaymentTransaction> transaction_;
    std::shared_ptr<ZADInAppPurchase> purchase_;
};
