// A payment whose quantity may be changed before it is added to the queue.
#pragma once

#include "platform/storekit/SKPayment.h"

class SKMutablePayment : public SKPayment {
    NS_OBJECT(SKMutablePayment)
public:
    static std::shared_ptr<SKMutablePayment>
    paymentWithProduct(const std::shared_ptr<SKProduct>& product);

    void setQuantity(long quantity) { quantity_ = quantity; }

private:
    using SKPayment::SKPayment;
};
