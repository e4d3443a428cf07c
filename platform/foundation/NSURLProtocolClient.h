// What a URL protocol tells the load it serves: the response, then its data, then the end,
// or a failure instead. Calls may come from any thread; the load hops where it must.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class NSError;
class NSURLProtocol;
class NSURLResponse;

enum class NSURLCacheStoragePolicy { Allowed = 0, AllowedInMemoryOnly = 1, NotAllowed = 2 };

class NSURLProtocolClient {
public:
    virtual ~NSURLProtocolClient() = default;
    virtual void
    URLProtocolDidReceiveResponseCacheStoragePolicy(NSURLProtocol& protocol,
                                                    const std::shared_ptr<NSURLResponse>& response,
                                                    NSURLCacheStoragePolicy policy) = 0;
    virtual void URLProtocolDidLoadData(NSURLProtocol& protocol,
                                        const std::vector<uint8_t>& data) = 0;
    virtual void URLProtocolDidFinishLoading(NSURLProtocol& protocol) = 0;
    virtual void URLProtocolDidFailWithError(NSURLProtocol& protocol,
                                             const std::shared_ptr<NSError>& error) = 0;
};
