// The store's products the engine has seen, by identifier, so that the default purchase
// flow and the conversion reporter need not ask the store twice. An identifier the store
// later reports invalid is dropped. The dictionary is touched only on the cache's own
// serial queue: reads wait for it, store answers are applied there.
#pragma once

#include "ads/render/purchases/ZADProductsRequest.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <set>
#include <string>

class DispatchQueue;
class SKProduct;

class ZADInAppPurchaseProductCache : public NSObject {
    NS_OBJECT(ZADInAppPurchaseProductCache)
public:
    static std::shared_ptr<ZADInAppPurchaseProductCache> sharedInstance();
    static void resetForTesting();

    std::shared_ptr<SKProduct> cachedProductForProductID(const std::string& productID);
    // Asks the store; the answer updates the cache, then reaches the callback on `queue`.
    // Nothing without a queue or a callback.
    void requestProductsWithProductIdentifiersQueueCompletionHandler(
        std::set<std::string> identifiers, std::shared_ptr<DispatchQueue> queue,
        ZADProductsRequest::CompletionHandler completionHandler);

private:
    ZADInAppPurchaseProductCache();

    std::shared_ptr<DispatchQueue> queue_;
    ZADProductsRequest::Products validProductIDs_;
};
