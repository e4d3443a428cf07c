// Hears how a products request ended, on the main thread: exactly one of the two.
#pragma once

#include <memory>

class NSError;
class SKProductsRequest;
class SKProductsResponse;

class SKProductsRequestDelegate {
public:
    virtual ~SKProductsRequestDelegate() = default;
    virtual void
    productsRequestDidReceiveResponse(SKProductsRequest& request,
                                      const std::shared_ptr<SKProductsResponse>& response) = 0;
    virtual void requestDidFailWithError(SKProductsRequest& request,
                                         const std::shared_ptr<NSError>& error) = 0;
};
