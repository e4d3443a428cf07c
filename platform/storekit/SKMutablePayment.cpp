#include "platform/storekit/SKMutablePayment.h"

#include "platform/storekit/SKProduct.h"

std::shared_ptr<SKMutablePayment>
SKMutablePayment::paymentWithProduct(const std::shared_ptr<SKProduct>& product) {
    return make<SKMutablePayment>(product ? product->productIdentifier() : std::string(), 1,
                                  product);
}
