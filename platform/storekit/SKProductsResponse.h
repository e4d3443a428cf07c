// The store's answer to a products request: the products it knows, and the identifiers
// asked for that it does not.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class SKProduct;

class SKProductsResponse : public NSObject {
    NS_OBJECT(SKProductsResponse)
public:
    // The only way to build a response, since the constructor is private: both collections are
    // taken by value and moved into the new object through make.
    static std::shared_ptr<SKProductsResponse>
    initWithProductsInvalidProductIdentifiers(std::vector<std::shared_ptr<SKProduct>> products,
                                              std::set<std::string> invalidProductIdentifiers) {
        return make<SKProductsResponse>(std::move(products), std::move(invalidProductIdentifiers));
    }

    const std::vector<std::shared_ptr<SKProduct>>& products() const { return products_; }
    const std::set<std::string>& invalidProductIdentifiers() const { return invalid_; }

private:
    // Private so that every instance comes from the factory above; it stores the moved collections
    // as they are.
    SKProductsResponse(std::vector<std::shared_ptr<SKProduct>> products,
                       std::set<std::string> invalid)
        : products_(std::move(products)), invalid_(std::move(invalid)) {}

    std::vector<std::shared_ptr<SKProduct>> products_;
    // A set, so each identifier the store did not know appears once, in sorted order, however
    // often the request named it.
    std::set<std::string> invalid_;
};
