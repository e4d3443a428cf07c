/*
 * Keeps one process-wide product cache in a resettable singleton, registered with the render reset
 * stage so a process reset drops it. Each lookup runs synchronously on the cache's serial queue. A
 * store request is forwarded to the products request with that same serial queue as the answer
 * queue, so the dictionary update also runs there. Only after that update is the caller's callback
 * posted to the caller's queue.
 */
#include "ads/render/purchases/ZADInAppPurchaseProductCache.h"

#include "ads/render/ZADRenderResetStage.h"
#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/dispatch/DispatchQueue.h"

namespace {

ResettableSingleton<ZADInAppPurchaseProductCache>& sharedProductCache() {
    static ResettableSingleton<ZADInAppPurchaseProductCache> cache;
    return cache;
}

} // namespace

std::shared_ptr<ZADInAppPurchaseProductCache> ZADInAppPurchaseProductCache::sharedInstance() {
    return sharedProductCache().instance([] { return make<ZADInAppPurchaseProductCache>(); });
}

void ZADInAppPurchaseProductCache::resetForTesting() {
    sharedProductCache().reset();
}

namespace {
const ProcessResets::Registration
    kZADInAppPurchaseProductCacheReset(kZADRenderResetStage,
                                       &ZADInAppPurchaseProductCache::resetForTesting);
} // namespace

ZADInAppPurchaseProductCache::ZADInAppPurchaseProductCache()
    : queue_(DispatchQueue::serialQueueWithLabel("com.zivido.vazer.iap-cache")) {}

std::shared_ptr<SKProduct>
ZADInAppPurchaseProductCache::cachedProductForProductID(const std::string& productID) {
    std::shared_ptr<SKProduct> product;
    // The read waits for the serial queue, so it never overlaps the answer handler's writes, which
    // run on that queue too.
    queue_->sync([&] {
        if (auto found = validProductIDs_.find(productID); found != validProductIDs_.end()) {
            product = found->second;
        }
    });
    // Null when the identifier never came back as a product, or was later reported invalid.
    return product;
}

void ZADInAppPurchaseProductCache::requestProductsWithProductIdentifiersQueueCompletionHandler(
    std::set<std::string> identifiers, std::shared_ptr<DispatchQueue> queue,
    ZADProductsRequest::CompletionHandler completionHandler) {
    // Returns with no callback at all, so a caller that passes neither a queue nor a callback
    // hears nothing.
    if (!queue || !completionHandler) {
        return;
    }
    // Passing queue_ rather than the caller's queue makes the answer run on the cache's serial
    // queue, where validProductIDs_ may be written. The strong self keeps the cache alive until
    // the answer comes.
    ZADProductsRequest::requestProductsWithProductIdentifiersQueueCompletionHandler(
        std::move(identifiers), queue_,
        [self = self<ZADInAppPurchaseProductCache>(), queue = std::move(queue),
         completionHandler =
             std::move(completionHandler)](const ZADProductsRequest::Products& products,
                                           const std::optional<std::set<std::string>>& invalid,
                                           const std::shared_ptr<NSError>& error) {
            for (const auto& [identifier, product] : products) {
                self->validProductIDs_[identifier] = product;
            }
            // A failed request carries no invalid list and no products, so an error leaves
            // existing entries as they were.
            if (invalid) {
                for (const auto& identifier : *invalid) {
                    self->validProductIDs_.erase(identifier);
                }
            }
            // The callback gets the store's answer as received, not the merged cache. Since it is
            // posted after the update, a lookup made from the callback already sees the new
            // products.
            queue->async([completionHandler, products, invalid, error] {
                completionHandler(products, invalid, error);
            });
        });
}
