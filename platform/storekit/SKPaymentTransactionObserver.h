// Hears the payment queue's transactions change, on the main thread.
#pragma once

#include <memory>
#include <vector>

class SKPaymentQueue;
class SKPaymentTransaction;

class SKPaymentTransactionObserver {
public:
    virtual ~SKPaymentTransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(
        SKPaymentQueue& queue,
        const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) = 0;
};
