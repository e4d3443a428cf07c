/*
 * Runs one store products request per call. The static entry builds the store request and a
 * ZADProductsRequest that acts as its delegate, holds the queue and callback, and points
 * keepAlive_ at itself. Both delegate methods, success and failure, go through finish. finish
 * drops the self-reference and posts the callback at most once to the given queue.
 */
#include "ads/render/purchases/ZADProductsRequest.h"

#include "ads/base/NSError+ZADInternalErrorAdditions.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/storekit/SKProduct.h"
#include "platform/storekit/SKProductsRequest.h"
#include "platform/storekit/SKProductsResponse.h"

void ZADProductsRequest::requestProductsWithProductIdentifiersQueueCompletionHandler(
    std::set<std::string> identifiers, std::shared_ptr<DispatchQueue> queue,
    CompletionHandler completionHandler) {
    if (!queue || !completionHandler) {
        return;
    }
    auto productsRequest = SKProductsRequest::initWithProductIdentifiers(std::move(identifiers));
    if (!productsRequest) {
        // Even this failure arrives asynchronously on the caller's queue, with no products and no
        // invalid list.
        queue->async([completionHandler = std::move(completionHandler)] {
            completionHandler(
                {}, std::nullopt,
                ZADInternalErrorAdditions::zad_errorWithCodeDescription(3, "Couldn't initialize."));
        });
        return;
    }
    auto request = make<ZADProductsRequest>();
    request->productsRequest_ = productsRequest;
    request->queue_ = std::move(queue);
    request->completionHandler_ = std::move(completionHandler);
    // keepAlive_ holds the object after this function returns, until finish clears it.
    request->keepAlive_ = request;
    // All state is set before start, so an answer that comes at once finds the handler and queue
    // in place.
    productsRequest->setDelegate(request);
    productsRequest->start();
}

void ZADProductsRequest::productsRequestDidReceiveResponse(
    SKProductsRequest&, const std::shared_ptr<SKProductsResponse>& response) {
    Products products;
    // Products are keyed by their own identifier, and a later product with the same identifier
    // replaces an earlier one.
    for (const auto& product : response->products()) {
        products[product->productIdentifier()] = product;
    }
    finish(std::move(products), response->invalidProductIdentifiers(), nullptr);
}

void ZADProductsRequest::requestDidFailWithError(SKProductsRequest&,
                                                 const std::shared_ptr<NSError>& error) {
    finish({}, std::nullopt, error);
}

void ZADProductsRequest::finish(Products products, std::optional<std::set<std::string>> invalid,
                                std::shared_ptr<NSError> error) {
    // The self-reference moves into a local, so the object survives to the end of this call and is
    // released after it.
    auto self = std::exchange(keepAlive_, nullptr);
    if (!completionHandler_ || !queue_) {
        return;
    }
    // The handler is taken out with exchange, so a second finish finds it null and returns without
    // posting.
    queue_->async([handler = std::exchange(completionHandler_, nullptr),
                   products = std::move(products), invalid = std::move(invalid),
                   error = std::move(error)] { handler(products, invalid, error); });
}
