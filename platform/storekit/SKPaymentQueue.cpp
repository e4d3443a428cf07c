#include "platform/storekit/SKPaymentQueue.h"

#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/AtomicWriteLeftovers.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/storekit/SKPayment.h"
#include "platform/storekit/SKPaymentTransaction.h"
#include "platform/storekit/SKPaymentTransactionObserver.h"
#include "platform/storekit/SKProduct.h"
#include "platform/storekit/SKProductsRequest.h"
#include "platform/uikit/UIAlertView.h"

#include <algorithm>
#include <random>

namespace {

std::shared_ptr<SKPaymentQueue>& sharedQueue() {
    static std::shared_ptr<SKPaymentQueue> queue;
    return queue;
}

std::string transactionsFilePath() {
    const auto folders =
        NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
    return folders.empty() ? std::string()
                           : folders.front() + "/" + SKPaymentQueue::kTransactionsFileName;
}

// "What the user is asked": "one Coins for $0.99", "3 × Coins for $0.99".
std::string confirmationMessage(const SKPayment& payment) {
    const auto& product = payment.product();
    const std::string title = product && !product->localizedTitle().empty()
                                  ? product->localizedTitle()
                                  : payment.productIdentifier();
    std::string message =
        "Do you want to buy " +
        (payment.quantity() == 1 ? std::string("one") : std::to_string(payment.quantity()) + " ×") +
        " " + title;
    if (product && product->price()) {
        message += " for " + product->localizedPrice();
    }
    return message + "?";
}

} // namespace

bool SKPaymentQueue::canMakePayments() {
    return !SKProductsRequest::storeURL().empty();
}

std::shared_ptr<SKPaymentQueue> SKPaymentQueue::defaultQueue() {
    auto& queue = sharedQueue();
    if (!queue) {
        queue = std::shared_ptr<SKPaymentQueue>(new SKPaymentQueue());
        queue->loadUnfinishedTransactions();
    }
    return queue;
}

void SKPaymentQueue::resetForTesting() {
    if (auto& queue = sharedQueue(); queue && queue->alert_) {
        queue->alert_->setDelegate(nullptr);
    }
    sharedQueue().reset();
}

namespace {
const ProcessResets::Registration kSKPaymentQueueReset(ProcessResets::Stage::Frameworks,
                                                       &SKPaymentQueue::resetForTesting);
} // namespace

void SKPaymentQueue::addTransactionObserver(
    const std::shared_ptr<SKPaymentTransactionObserver>& observer) {
    if (!observer) {
        return;
    }
    for (const auto& known : observers_) {
        if (known.lock() == observer) {
            return;
        }
    }
    observers_.push_back(observer);
    // What is still open from an earlier launch, or still unfinished, reaches every new
    // observer, as the store does at launch.
    std::vector<std::shared_ptr<SKPaymentTransaction>> open;
    for (const auto& transaction : transactions_) {
        if (transaction->transactionState() == SKPaymentTransactionState::Purchased) {
            open.push_back(transaction);
        }
    }
    if (!open.empty()) {
        dispatch_async(dispatch_get_main_queue(),
                       [self = self<SKPaymentQueue>(), weak = std::weak_ptr(observer),
                        open = std::move(open)] {
                           if (auto listener = weak.lock()) {
                               listener->paymentQueueUpdatedTransactions(*self, open);
                           }
                       });
    }
}

void SKPaymentQueue::removeTransactionObserver(
    const std::shared_ptr<SKPaymentTransactionObserver>& observer) {
    std::erase_if(observers_, [&observer](const auto& known) {
        auto listener = known.lock();
        return !listener || listener == observer;
    });
}

void SKPaymentQueue::addPayment(const std::shared_ptr<SKPayment>& payment) {
    if (!payment) {
        return;
    }
    auto transaction =
        SKPaymentTransaction::initWithPaymentState(payment, SKPaymentTransactionState::Purchasing);
    transactions_.push_back(transaction);
    if (waiting_.size() >= kMaximumWaitingPayments) {
        transaction->setFailedWithError(
            makeError(SKErrorDomain, SKErrorUnknown, "Too many payments are waiting"));
        notifyObservers({transaction});
        return;
    }
    waiting_.push_back(transaction);
    notifyObservers({transaction});
    if (waiting_.size() == 1) {
        confirmNextPayment();
    }
}

void SKPaymentQueue::confirmNextPayment() {
    if (waiting_.empty()) {
        alert_.reset();
        return;
    }
    const auto& payment = *waiting_.front()->payment();
    alert_ = UIAlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        kConfirmTitle, confirmationMessage(payment), self<SKPaymentQueue>(), kCancelTitle,
        {kBuyTitle});
    EventLog::record("store", "confirm " + payment.productIdentifier());
    alert_->show();
}

void SKPaymentQueue::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    if (&alertView != alert_.get() || waiting_.empty()) {
        return;
    }
    auto transaction = waiting_.front();
    waiting_.pop_front();
    if (alertView.buttonTitleAtIndex(buttonIndex) == kBuyTitle) {
        std::random_device random;
        transaction->setPurchasedWithIdentifierDate(
            std::to_string(1000000000000ULL + random() % 1000000000ULL) + "-" +
                std::to_string(nextIdentifier_++),
            NSDate::date());
        saveUnfinishedTransactions();
        EventLog::record("store", "bought " + transaction->payment()->productIdentifier());
    } else {
        transaction->setFailedWithError(
            makeError(SKErrorDomain, SKErrorPaymentCancelled, "The user cancelled the payment"));
        EventLog::record("store", "cancelled " + transaction->payment()->productIdentifier());
    }
    notifyObservers({transaction});
    // The sheet goes once the click is told; the next waits for a later turn.
    dispatch_async(dispatch_get_main_queue(),
                   [self = self<SKPaymentQueue>()] { self->confirmNextPayment(); });
}

void SKPaymentQueue::finishTransaction(const std::shared_ptr<SKPaymentTransaction>& transaction) {
    if (!transaction || transaction->transactionState() == SKPaymentTransactionState::Purchasing) {
        return;
    }
    const auto found = std::find(transactions_.begin(), transactions_.end(), transaction);
    if (found == transactions_.end()) {
        return;
    }
    transactions_.erase(found);
    if (transaction->transactionState() == SKPaymentTransactionState::Purchased) {
        saveUnfinishedTransactions();
    }
}

void SKPaymentQueue::notifyObservers(
    std::vector<std::shared_ptr<SKPaymentTransaction>> transactions) {
    dispatch_async(dispatch_get_main_queue(),
                   [self = self<SKPaymentQueue>(), transactions = std::move(transactions)] {
                       // A copy: an observer may add or remove observers as it hears.
                       const auto observers = self->observers_;
                       for (const auto& weak : observers) {
                           if (auto observer = weak.lock()) {
                               observer->paymentQueueUpdatedTransactions(*self, transactions);
                           }
                       }
                   });
}

void SKPaymentQueue::loadUnfinishedTransactions() {
    const std::string path = transactionsFilePath();
    if (path.empty()) {
        return;
    }
    AtomicWriteLeftovers::removeFor(path);
    const auto records = NSPropertyListSerialization::propertyListWithContentsOfFile(
        path, nullptr, NSPropertyListSerialization::kMaxSettingsFileLength);
    if (!records || !records->array()) {
        return;
    }
    for (const auto& record : *records->array()) {
        if (const auto* dictionary = record.dictionary()) {
            if (auto transaction = SKPaymentTransaction::initWithArchive(*dictionary)) {
                transactions_.push_back(transaction);
            }
        }
    }
}

void SKPaymentQueue::saveUnfinishedTransactions() const {
    const std::string path = transactionsFilePath();
    if (path.empty()) {
        return;
    }
    PlistValue::Array records;
    for (const auto& transaction : transactions_) {
        if (transaction->transactionState() == SKPaymentTransactionState::Purchased) {
            records.emplace_back(transaction->archive());
        }
    }
    auto bytes = NSPropertyListSerialization::dataWithPropertyList(
        PlistValue(std::move(records)), NSPropertyListFormat::XML, nullptr);
    if (!bytes) {
        return;
    }
    // Replaced whole, never written through a link or into a pipe in its place.
    if (!NSData::writeToFileAtomically(*bytes, path)) {
        NSLog("SKPaymentQueue: cannot write %@", path);
    }
}
