#include "platform/storekit/SKPayment.h"

#include "platform/storekit/SKProduct.h"

std::shared_ptr<SKPayment>
SKPayment::paymentWithProduct(const std::shared_ptr<SKProduct>& product) {
    return make<SKPayment>(product ? product->productIdentifier() : std::string(), 1, product);
}

std::shared_ptr<SKPayment> SKPayment::paymentWithProductIdentifierQuantity(std::string identifier,
                                                                           long quantity) {
    return make<SKPayment>(std::move(identifier), quantity, nullptr);
}
