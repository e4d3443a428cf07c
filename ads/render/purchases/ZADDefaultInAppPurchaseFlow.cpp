/*
 * Runs the default purchase flow as one shared object. While a delegate is set, it observes the
 * payment queue and is the slot's default purchase flow. A purchase comes in through
 * didReceiveInAppPurchase and is checked with the delegate. It is then looked up in the product
 * cache, either at once or through a request during which lookingUp_ holds it. Before its payment
 * is added, it goes into activeInAppPurchases_. The queue's updates return through
 * paymentQueueUpdatedTransactions, which matches each purchased or failed transaction to an active
 * purchase by product and quantity. Turning the flow off drops both lists and unregisters the
 * flow.
 */
#include "ads/render/purchases/ZADDefaultInAppPurchaseFlow.h"

#include "ads/base/ZADLogger.h"
#include "ads/core/ZADSlot+InAppPurchase.h"
#include "ads/render/ZADRenderResetStage.h"
#include "ads/render/public/ZADDefaultInAppPurchase.h"
#include "ads/render/public/ZADDefaultInAppPurchaseDelegate.h"
#include "ads/render/public/ZADInAppPurchase.h"
#include "ads/render/purchases/ZADInAppPurchaseProductCache.h"
#include "platform/base/ProcessResets.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSError.h"
#include "platform/storekit/SKError.h"
#include "platform/storekit/SKMutablePayment.h"
#include "platform/storekit/SKPaymentQueue.h"
#include "platform/storekit/SKPaymentTransaction.h"
#include "platform/uikit/UIAlertView.h"

#include <algorithm>

namespace {

std::shared_ptr<ZADDefaultInAppPurchaseFlow>& sharedFlow() {
    // A function-local static, so the reset can clear it and the next sharedInstance call makes a
    // fresh flow.
    static std::shared_ptr<ZADDefaultInAppPurchaseFlow> flow;
    return flow;
}

std::string invalidProductMessage(const std::string& productID) {
    std::string message = ZADDefaultInAppPurchaseFlow::kInvalidProductMessage;
    // Replaces the "%@" of the message with the product ID. For example, "gems" gives "\"gems\" is
    // not a valid product ID...".
    message.replace(message.find("%@"), 2, productID);
    return message;
}

} // namespace

std::shared_ptr<ZADDefaultInAppPurchaseFlow> ZADDefaultInAppPurchaseFlow::sharedInstance() {
    auto& flow = sharedFlow();
    if (!flow) {
        flow = std::shared_ptr<ZADDefaultInAppPurchaseFlow>(new ZADDefaultInAppPurchaseFlow());
    }
    return flow;
}

void ZADDefaultInAppPurchaseFlow::resetForTesting() {
    if (auto& flow = sharedFlow()) {
        // Turns the flow off first, so the old instance stops observing the payment queue and
        // leaves the slot before it is dropped.
        flow->disableDefaultPurchaseFlow();
    }
    sharedFlow().reset();
}

namespace {
// Registers resetForTesting with the process resets at the render reset stage.
const ProcessResets::Registration
    kZADDefaultInAppPurchaseFlowReset(kZADRenderResetStage,
                                      &ZADDefaultInAppPurchaseFlow::resetForTesting);
} // namespace

ZADDefaultInAppPurchaseDelegate* ZADDefaultInAppPurchaseFlow::typedDelegate() const {
    // The delegate is kept as an NSObject. dynamic_cast recovers the delegate interface, and
    // answers null when no delegate is set.
    return dynamic_cast<ZADDefaultInAppPurchaseDelegate*>(delegate_.get());
}

void ZADDefaultInAppPurchaseFlow::enableDefaultPurchaseFlowWithDelegate(
    const std::shared_ptr<NSObject>& delegate) {
    // A null delegate, the current one, or one that does not adopt the interface is ignored, and
    // the current delegate stays.
    if (!delegate || delegate == delegate_ ||
        !dynamic_cast<ZADDefaultInAppPurchaseDelegate*>(delegate.get())) {
        return;
    }
    // Registers only on the change from off to on. Swapping delegates while on keeps a single
    // observer registration.
    if (!delegate_) {
        SKPaymentQueue::defaultQueue()->addTransactionObserver(self<ZADDefaultInAppPurchaseFlow>());
        ZADSlotInAppPurchase::setDefaultPurchaseFlow(self<ZADDefaultInAppPurchaseFlow>());
    }
    delegate_ = delegate;
}

void ZADDefaultInAppPurchaseFlow::disableDefaultPurchaseFlow() {
    if (!delegate_) {
        return;
    }
    delegate_.reset();
    // No transaction will end the purchases under way now: let them go (each ends as one
    // without an outcome), lest their ads refuse purchases for ever.
    activeInAppPurchases_.clear();
    // Once lookingUp_ is cleared, each pending lookup's completion finds its purchase unlisted (or
    // already released) and returns without paying.
    lookingUp_.clear();
    SKPaymentQueue::defaultQueue()->removeTransactionObserver(self<ZADDefaultInAppPurchaseFlow>());
    ZADSlotInAppPurchase::setDefaultPurchaseFlow(nullptr);
}

void ZADDefaultInAppPurchaseFlow::didReceiveInAppPurchase(
    const std::shared_ptr<ZADInAppPurchase>& purchase) {
    if (!purchase) {
        return;
    }
    if (auto* delegate = typedDelegate()) {
        // Only an explicit false refuses. nullopt and true both go on. A refused purchase reports
        // Error, not InvalidProduct, and the user sees the alert.
        if (delegate->shouldStartPurchaseForProductIDQuantity(purchase->productID(),
                                                              purchase->quantity()) == false) {
            purchase->reportPurchaseStatus(ZADInAppPurchase::Error);
            notifyUserOfUnavailableProduct();
            return;
        }
    }
    const std::string productID = purchase->productID();
    // An empty product ID reports InvalidProduct without logging or showing the alert.
    if (productID.empty()) {
        purchase->reportPurchaseStatus(ZADInAppPurchase::InvalidProduct);
        return;
    }
    auto cache = ZADInAppPurchaseProductCache::sharedInstance();
    // A cached product is paid for at once, with no request and no entry in lookingUp_.
    if (auto product = cache->cachedProductForProductID(productID)) {
        purchaseProductInAppPurchase(product, purchase);
        return;
    }
    // The completion captures the purchase weakly, so this list entry is what keeps the purchase
    // alive during the request.
    lookingUp_.push_back(purchase);
    cache->requestProductsWithProductIdentifiersQueueCompletionHandler(
        {productID}, DispatchQueue::mainQueue(),
        [weak = weakSelf<ZADDefaultInAppPurchaseFlow>(), weakPurchase = std::weak_ptr(purchase),
         productID](const ZADProductsRequest::Products& products,
                    const std::optional<std::set<std::string>>&,
                    const std::shared_ptr<NSError>& error) {
            auto self = weak.lock();
            auto purchase = weakPurchase.lock();
            // Gone, or no longer looked up for, when the flow was turned off meanwhile, even
            // if someone else still holds the purchase.
            if (!self || !purchase || std::erase(self->lookingUp_, purchase) == 0) {
                return;
            }
            auto found = products.find(productID);
            // An error wins even when the product came back. Any miss reports InvalidProduct, logs
            // the error's text and then the message, and shows the alert.
            if (!error && found != products.end()) {
                // The entry was erased above, so each lookup leads to at most one payment.
                self->purchaseProductInAppPurchase(found->second, purchase);
                return;
            }
            purchase->reportPurchaseStatus(ZADInAppPurchase::InvalidProduct);
            auto logger = ZADLogger::sharedInstance();
            if (error) {
                logger->logPublicMessage(error->localizedDescription());
            }
            logger->logPublicMessage(invalidProductMessage(productID));
            self->notifyUserOfUnavailableProduct();
        });
}

void ZADDefaultInAppPurchaseFlow::purchaseProductInAppPurchase(
    const std::shared_ptr<SKProduct>& product, const std::shared_ptr<ZADInAppPurchase>& purchase) {
    // Enqueued before the payment is added, so the transaction update for it finds it in the list.
    enqueueInAppPurchase(purchase);
    auto payment = SKMutablePayment::paymentWithProduct(product);
    payment->setQuantity(purchase->quantity());
    SKPaymentQueue::defaultQueue()->addPayment(payment);
}

void ZADDefaultInAppPurchaseFlow::paymentQueueUpdatedTransactions(
    SKPaymentQueue&, const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) {
    for (const auto& transaction : transactions) {
        // Only purchased and failed transactions are handled. Every other state is passed over.
        switch (transaction->transactionState()) {
        case SKPaymentTransactionState::Purchased:
            completeTransaction(transaction);
            break;
        case SKPaymentTransactionState::Failed:
            failedTransaction(transaction);
            break;
        default:
            break;
        }
    }
}

void ZADDefaultInAppPurchaseFlow::completeTransaction(
    const std::shared_ptr<SKPaymentTransaction>& transaction) {
    // Dequeue always answers a purchase, making one up when nothing matches.
    auto purchase = dequeueInAppPurchaseForTransaction(*transaction);
    // reportPaid only tells the end handler. The outcome is reported when the application calls
    // finishTransaction on the wrapper.
    purchase->reportPaid();
    const auto& payment = *transaction->payment();
    auto paid = ZADDefaultInAppPurchase::initWithProductIDQuantityTransactionInAppPurchase(
        payment.productIdentifier(), payment.quantity(), transaction, purchase);
    if (auto* delegate = typedDelegate()) {
        delegate->userDidPayForPurchase(paid);
    }
}

void ZADDefaultInAppPurchaseFlow::failedTransaction(
    const std::shared_ptr<SKPaymentTransaction>& transaction) {
    auto purchase = dequeueInAppPurchaseForTransaction(*transaction);
    const auto& error = transaction->error();
    // Code 2 is the user's cancel; the payment queue fails transactions with no other domain.
    const bool cancelled = error && error->code() == SKErrorPaymentCancelled;
    // A failed transaction with no error reports Error.
    purchase->reportPurchaseStatus(cancelled ? ZADInAppPurchase::Cancel : ZADInAppPurchase::Error);
    // A failed transaction is finished here at once, whereas a paid one waits for the application.
    SKPaymentQueue::defaultQueue()->finishTransaction(transaction);
}

void ZADDefaultInAppPurchaseFlow::enqueueInAppPurchase(
    const std::shared_ptr<ZADInAppPurchase>& purchase) {
    // A purchase already listed is not added again, so each purchase appears in the list at most
    // once.
    if (purchase && std::find(activeInAppPurchases_.begin(), activeInAppPurchases_.end(),
                              purchase) == activeInAppPurchases_.end()) {
        activeInAppPurchases_.push_back(purchase);
    }
}

std::shared_ptr<ZADInAppPurchase> ZADDefaultInAppPurchaseFlow::dequeueInAppPurchaseForTransaction(
    const SKPaymentTransaction& transaction) {
    const auto& payment = *transaction.payment();
    // Takes the first match in list order. With two active purchases of "gems" at quantity 1, the
    // first transaction goes to the one enqueued earlier.
    auto found = std::find_if(activeInAppPurchases_.begin(), activeInAppPurchases_.end(),
                              [&payment](const auto& purchase) {
                                  return purchase->quantity() == payment.quantity() &&
                                         purchase->productID() == payment.productIdentifier();
                              });
    if (found != activeInAppPurchases_.end()) {
        auto purchase = *found;
        activeInAppPurchases_.erase(found);
        return purchase;
    }
    // A transaction the flow did not start is reported all the same.
    auto purchase = ZADInAppPurchase::initWithViewController(nullptr);
    purchase->setProductID(payment.productIdentifier());
    // A quantity outside 1 to 10 is stored as 0.
    purchase->setQuantity(payment.quantity());
    return purchase;
}

void ZADDefaultInAppPurchaseFlow::notifyUserOfUnavailableProduct() {
    // A plain alert with no delegate and one "OK" button. Its answer is not listened to.
    UIAlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        kUnavailableTitle, kUnavailableMessage, nullptr, "OK", {})
        ->show();
}
