/*
 * Wraps a paid purchase for the application, and passes the switching of the default flow on and
 * off to the shared flow object.
 */
#include "ads/render/public/ZADDefaultInAppPurchase.h"

#include "ads/render/public/ZADInAppPurchase.h"
#include "ads/render/purchases/ZADDefaultInAppPurchaseFlow.h"
#include "platform/storekit/SKPaymentQueue.h"

std::shared_ptr<ZADDefaultInAppPurchase>
ZADDefaultInAppPurchase::initWithProductIDQuantityTransactionInAppPurchase(
    std::string productID, long quantity, std::shared_ptr<SKPaymentTransaction> transaction,
    std::shared_ptr<ZADInAppPurchase> purchase) {
    return make<ZADDefaultInAppPurchase>(std::move(productID), quantity, std::move(transaction),
                                         std::move(purchase));
}

void ZADDefaultInAppPurchase::enableDefaultPurchaseFlowWithDelegate(
    const std::shared_ptr<NSObject>& delegate) {
    ZADDefaultInAppPurchaseFlow::sharedInstance()->enableDefaultPurchaseFlowWithDelegate(delegate);
}

void ZADDefaultInAppPurchase::disableDefaultPurchaseFlow() {
    ZADDefaultInAppPurchaseFlow::sharedInstance()->disableDefaultPurchaseFlow();
}

void ZADDefaultInAppPurchase::finishTransaction() {
    if (transaction_) {
        // std::exchange empties the member before the queue finishes the transaction. After this,
        // paymentTransaction() answers null, and a second call skips this step.
        SKPaymentQueue::defaultQueue()->finishTransaction(std::exchange(transaction_, nullptr));
    }
    // The purchase is taken out before it reports. A second call therefore reports nothing, and
    // inAppPurchase() answers null afterwards.
    if (auto purchase = std::exchange(purchase_, nullptr)) {
        purchase->reportPurchaseStatus(ZADInAppPurchase::Success);
    }
}
