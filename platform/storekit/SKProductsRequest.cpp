#include "platform/storekit/SKProductsRequest.h"

#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLSession.h"
#include "platform/storekit/SKError.h"
#include "platform/storekit/SKProduct.h"
#include "platform/storekit/SKProductsRequestDelegate.h"
#include "platform/storekit/SKProductsResponse.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace {

std::mutex storeURLLock;

std::string& storedStoreURL() {
    static std::string url;
    return url;
}

} // namespace

std::shared_ptr<SKProductsRequest>
SKProductsRequest::initWithProductIdentifiers(std::set<std::string> productIdentifiers) {
    if (productIdentifiers.empty()) {
        return nullptr;
    }
    return make<SKProductsRequest>(std::move(productIdentifiers));
}

std::string SKProductsRequest::storeURL() {
    std::lock_guard lock(storeURLLock);
    return storedStoreURL();
}

void SKProductsRequest::setStoreURL(std::string url) {
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    std::lock_guard lock(storeURLLock);
    storedStoreURL() = std::move(url);
}

void SKProductsRequest::resetForTesting() {
    setStoreURL({});
}

namespace {
const ProcessResets::Registration kSKProductsRequestReset(ProcessResets::Stage::Frameworks,
                                                          &SKProductsRequest::resetForTesting);
} // namespace

void SKProductsRequest::start() {
    std::string ids;
    for (const auto& identifier : productIdentifiers_) {
        ids += (ids.empty() ? "" : ",") +
               NSString::stringByAddingPercentEncodingForQueryValue(identifier);
    }
    const std::string base = storeURL();
    auto url = base.empty() ? nullptr : NSURL::URLWithString(base + "/inapp/products?ids=" + ids);
    if (!url) {
        failWithError(makeError(SKErrorDomain, SKErrorUnknown, "No store to ask for products"));
        return;
    }
    auto request = NSMutableURLRequest::requestWithURL(url);
    request->setTimeoutInterval(kTimeout);
    request->setMaximumBodySize(kMaximumAnswerBytes);
    // The task's completion keeps the request alive until the delegate has heard.
    task_ = NSURLSession::sharedSession()->dataTaskWithRequestCompletionHandler(
        request, [self = self<SKProductsRequest>()](std::optional<std::vector<uint8_t>> data,
                                                    std::shared_ptr<NSURLResponse> response,
                                                    std::shared_ptr<NSError> error) {
            auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
            if (!error && (!http || http->statusCode() / 100 != 2)) {
                error = makeError(SKErrorDomain, SKErrorUnknown, "The store did not answer");
            }
            dispatch_async(dispatch_get_main_queue(), [self, data = std::move(data), error] {
                if (error || !data) {
                    self->failWithError(error);
                } else {
                    self->finishWithData(*data);
                }
            });
        });
    task_->resume();
}

void SKProductsRequest::cancel() {
    cancelled_ = true;
    if (task_) {
        task_->cancel();
    }
}

void SKProductsRequest::finishWithData(const std::vector<uint8_t>& data) {
    const auto answer = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (!answer.is_object() || !answer.contains("products") || !answer["products"].is_array()) {
        failWithError(makeError(SKErrorDomain, SKErrorUnknown, "The store's answer is unreadable"));
        return;
    }
    std::vector<std::shared_ptr<SKProduct>> products;
    std::set<std::string> invalid = productIdentifiers_;
    for (const auto& record : answer["products"]) {
        if (!record.is_object() || !record.contains("productIdentifier") ||
            !record["productIdentifier"].is_string()) {
            continue;
        }
        const auto identifier = record["productIdentifier"].get<std::string>();
        // Only what was asked for, once each.
        if (!invalid.erase(identifier)) {
            continue;
        }
        const auto text = [&record](const char* key) {
            return record.contains(key) && record[key].is_string() ? record[key].get<std::string>()
                                                                   : std::string();
        };
        std::optional<double> price;
        if (record.contains("price") && record["price"].is_number()) {
            price = record["price"].get<double>();
        }
        products.push_back(SKProduct::initWithProductIdentifierTitlePricePriceLocale(
            identifier, text("localizedTitle"), price, text("priceLocale")));
    }
    if (cancelled_) {
        return;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->productsRequestDidReceiveResponse(
            *this, SKProductsResponse::initWithProductsInvalidProductIdentifiers(
                       std::move(products), std::move(invalid)));
    }
}

void SKProductsRequest::failWithError(const std::shared_ptr<NSError>& error) {
    if (cancelled_) {
        return;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->requestDidFailWithError(
            *this, error ? error : makeError(SKErrorDomain, SKErrorUnknown, "The store failed"));
    }
}
