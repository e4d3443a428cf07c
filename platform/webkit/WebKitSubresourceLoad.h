// One routed sub-resource request (WebKitSubresourceRouter): served by the URL protocol
// that claims it or, when none does, loaded plainly from its original URL, and handed to
// WebKit as the scheme request's answer. The answer is the response with all its data once
// the load finished; a failure, the protocol's or the network's, fails the request (never
// an empty success). Bodies are bounded. The load keeps itself alive until it answered;
// the protocol's calls may come from any thread and are taken up on the main thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/NSURLProtocolClient.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSURLRequest;
class NSURLSessionDataTask;

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

class WebKitSubresourceLoad : public NSObject, public NSURLProtocolClient {
    NS_OBJECT(WebKitSubresourceLoad)
public:
    // A protocol's or the network's body larger than this fails the request.
    static constexpr size_t kMaximumBodySize = size_t{8} << 20;

    // Main thread.
    static void start(WebKitURISchemeRequest* schemeRequest);
    ~WebKitSubresourceLoad() override;

    void
    URLProtocolDidReceiveResponseCacheStoragePolicy(NSURLProtocol& protocol,
                                                    const std::shared_ptr<NSURLResponse>& response,
                                                    NSURLCacheStoragePolicy policy) override;
    void URLProtocolDidLoadData(NSURLProtocol& protocol, const std::vector<uint8_t>& data) override;
    void URLProtocolDidFinishLoading(NSURLProtocol& protocol) override;
    void URLProtocolDidFailWithError(NSURLProtocol& protocol,
                                     const std::shared_ptr<NSError>& error) override;

private:
    explicit WebKitSubresourceLoad(WebKitURISchemeRequest* schemeRequest);

    // The original URL loaded as any page's sub-resource would be, with the engine's own
    // referrer.
    void loadPlainly(const std::shared_ptr<NSURLRequest>& request,
                     const std::optional<std::string>& engineReferrer);
    // On the main thread, in the order the protocol called.
    void receive(std::shared_ptr<NSURLResponse> response);
    void append(std::vector<uint8_t> data);
    void finish();
    void fail(const std::shared_ptr<NSError>& error);
    // Lets go of the protocol and of itself: nothing more is answered.
    void end();

    WebKitURISchemeRequest* schemeRequest_;
    std::shared_ptr<NSURLProtocol> protocol_;
    std::shared_ptr<NSURLSessionDataTask> plainLoad_;
    std::shared_ptr<WebKitSubresourceLoad> keepAlive_;
    std::shared_ptr<NSURLResponse> response_;
    std::vector<uint8_t> body_;
    bool answered_ = false;
};
