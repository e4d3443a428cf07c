// The URL loading system's protocol registry: a protocol class registered here may claim a
// request and serve it itself, in place of the network. Classes are asked in reverse order
// of registration (the last registered first); the first that claims a request makes the
// one protocol object that serves it, reporting to the load's client.
//
// Kept: registerClass:, unregisterClass:, canInitWithRequest:, canonicalRequestForRequest:,
// initWithRequest:cachedResponse:client:, startLoading and stopLoading, and the client's
// response, data, finished and failed calls. Left out: cached responses (always none here),
// request properties and the protocol classes of sessions.
//
// Which loads pass through the registry is the loader's choice. A web view cannot ask it of
// every sub-resource at the speed a page loads, so each class also names the last path
// components of the requests it may claim (`claimedLastPathComponents`); a web view routes
// only those here (see platform/webkit/README.md). Any thread: the registry holds one lock,
// never while it calls a class.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/NSURLProtocolClient.h"
#include "platform/foundation/NSURLRequest.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

class NSURLResponse;

class NSURLProtocol : public NSObject {
    NS_OBJECT(NSURLProtocol)
public:
    // A protocol class as the registry knows it: its name and its class methods.
    struct ProtocolClass {
        std::string name;
        std::function<bool(const NSURLRequest&)> canInitWithRequest;
        std::function<std::shared_ptr<NSURLRequest>(const std::shared_ptr<NSURLRequest>&)>
            canonicalRequestForRequest;
        std::function<std::shared_ptr<NSURLProtocol>(const std::shared_ptr<NSURLRequest>&,
                                                     const std::shared_ptr<NSURLResponse>&,
                                                     const std::shared_ptr<NSURLProtocolClient>&)>
            initWithRequestCachedResponseClient;
        std::set<std::string> claimedLastPathComponents;
    };

    // Registers T (an NSURLProtocol) through its static canInitWithRequest,
    // canonicalRequestForRequest, initWithRequestCachedResponseClient and
    // claimedLastPathComponents. A class registered again moves to the front. Always true.
    template <class T> static bool registerClass() {
        return registerProtocolClass(ProtocolClass{
            T::staticClassName(), &T::canInitWithRequest, &T::canonicalRequestForRequest,
            &T::initWithRequestCachedResponseClient, T::claimedLastPathComponents()});
    }
    static bool registerProtocolClass(ProtocolClass protocolClass);
    static void unregisterClass(const std::string& name);

    // The protocol that serves `request` for `client`, made by the first class that claims
    // the request's canonical form; null when none claims it (the loader then loads it
    // itself).
    static std::shared_ptr<NSURLProtocol>
    protocolForRequestClient(const std::shared_ptr<NSURLRequest>& request,
                             const std::shared_ptr<NSURLProtocolClient>& client);
    // Every registered class's claimed last path components.
    static std::set<std::string> claimedLastPathComponents();

    // The default: the request as it is.
    static std::shared_ptr<NSURLRequest>
    canonicalRequestForRequest(const std::shared_ptr<NSURLRequest>& request) {
        return request;
    }

    const std::shared_ptr<NSURLRequest>& request() const { return request_; }
    const std::shared_ptr<NSURLProtocolClient>& client() const { return client_; }

    // Starts serving: the client hears the response, the data and the end, or a failure.
    virtual void startLoading() = 0;
    // The load ended or was cancelled: nothing more is wanted of the protocol.
    virtual void stopLoading() = 0;

    // No class registered (between tests).
    static void resetForTesting();

protected:
    NSURLProtocol(std::shared_ptr<NSURLRequest> request,
                  std::shared_ptr<NSURLProtocolClient> client)
        : request_(std::move(request)), client_(std::move(client)) {}

private:
    std::shared_ptr<NSURLRequest> request_;
    std::shared_ptr<NSURLProtocolClient> client_;
};
