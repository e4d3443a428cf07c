// Asks the store which of some product identifiers are products of the application's
// catalogue. The store here is our loopback store service (its base URL set once for the
// process, the program's --store-url): GET "/inapp/products?ids=a,b" answers
// {"products": [{"productIdentifier", "localizedTitle", "price", "priceLocale"}]}; every
// identifier asked for and not answered is invalid. The request keeps itself alive until
// its delegate has heard the end; its answer is bounded (kMaximumAnswerBytes, one product
// per identifier asked).
#pragma once

#include "platform/base/NSObject.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class NSError;
class NSURLSessionDataTask;
class SKProductsRequestDelegate;

class SKProductsRequest : public NSObject {
    NS_OBJECT(SKProductsRequest)
public:
    static constexpr size_t kMaximumAnswerBytes = 256 * 1024;
    static constexpr double kTimeout = 30;

    // Null without an identifier to ask for.
    static std::shared_ptr<SKProductsRequest>
    initWithProductIdentifiers(std::set<std::string> productIdentifiers);

    // The store's base URL ("http://127.0.0.1:8080"); empty: no store, every request fails.
    static std::string storeURL();
    static void setStoreURL(std::string url);
    static void resetForTesting();

    // Held weakly.
    void setDelegate(std::weak_ptr<SKProductsRequestDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::set<std::string>& productIdentifiers() const { return productIdentifiers_; }

    void start();
    // The delegate hears nothing more.
    void cancel();

private:
    explicit SKProductsRequest(std::set<std::string> productIdentifiers)
        : productIdentifiers_(std::move(productIdentifiers)) {}
    void finishWithData(const std::vector<uint8_t>& data);
    void failWithError(const std::shared_ptr<NSError>& error);

    std::set<std::string> productIdentifiers_;
    std::weak_ptr<SKProductsRequestDelegate> delegate_;
    std::shared_ptr<NSURLSessionDataTask> task_;
    bool cancelled_ = false;
};
