// The engine's products request: asks the store about some product identifiers and hands
// the answer (products by identifier and the invalid identifiers, or an error) to a
// callback on a given queue, later. It keeps itself alive until the callback has run.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/storekit/SKProductsRequestDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class DispatchQueue;
class SKProduct;

class ZADProductsRequest : public NSObject, public SKProductsRequestDelegate {
    NS_OBJECT(ZADProductsRequest)
public:
    using Products = std::map<std::string, std::shared_ptr<SKProduct>>;
    using CompletionHandler =
        std::function<void(const Products& products,
                           const std::optional<std::set<std::string>>& invalidProductIdentifiers,
                           const std::shared_ptr<NSError>& error)>;

    // Nothing without a queue or a callback. A request that cannot be made answers the
    // internal error 3 "Couldn't initialize.".
    static void requestProductsWithProductIdentifiersQueueCompletionHandler(
        std::set<std::string> identifiers, std::shared_ptr<DispatchQueue> queue,
        CompletionHandler completionHandler);

    void
    productsRequestDidReceiveResponse(SKProductsRequest& request,
                                      const std::shared_ptr<SKProductsResponse>& response) override;
    void requestDidFailWithError(SKProductsRequest& request,
                                 const std::shared_ptr<NSError>& error) override;

private:
    ZADProductsRequest() = default;
    void finish(Products products, std::optional<std::set<std::string>> invalid,
                std::shared_ptr<NSError> error);

    std::shared_ptr<SKProductsRequest> productsRequest_;
    CompletionHandler completionHandler_;
    std::shared_ptr<DispatchQueue> queue_;
    // Itself, until the callback is queued.
    std::shared_ptr<ZADProductsRequest> keepAlive_;
};
