// Loads a URL request: in one call, blocking the caller until it ends or in the background
// with a handler called on a given queue; or as an object that tells its delegate, on the
// main thread or on the queue given with setDelegateQueue, of each redirect, the response,
// the body and the end.
//
// Kept from the platform: every redirect is offered to the delegate before it is followed
// (at most URLLoader::maximumRedirects, then NSURLErrorHTTPTooManyRedirects); a response
// of any status that arrives whole finishes the load; the response is told as soon as its
// headers are in, so a delegate may cancel before the body is read; the body is told in
// pieces as it arrives, each of at least 64 KB but the last (what arrived while the
// delegate was busy comes as one piece, so a slow delegate is not flooded with calls); after
// cancel(), from any thread, the delegate hears nothing more that was not already running. Left
// out: run-loop modes (ours has one), the platform's own URL cache, and the strong hold on the
// delegate: ours is held weakly, its owner keeps it (and so the connection) alive.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURLConnectionDataDelegate.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/foundation/NSURLResponse.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NSURLConnection : public NSObject {
    NS_OBJECT(NSURLConnection)
public:
    // The response and the body, or the error without a body (with the response when one
    // had arrived: a body broken off). An HTTP error status is a response, not an error.
    using CompletionHandler = std::function<void(std::shared_ptr<NSURLResponse> response,
                                                 std::optional<std::vector<uint8_t>> data,
                                                 std::shared_ptr<NSError> error)>;

    // Blocks the calling thread until the load ends; the body, or nothing with `error`
    // set. Both out-parameters may be null. Logs a warning on the main thread, whose
    // events wait meanwhile.
    static std::optional<std::vector<uint8_t>>
    sendSynchronousRequestReturningResponseError(const std::shared_ptr<NSURLRequest>& request,
                                                 std::shared_ptr<NSURLResponse>* response,
                                                 std::shared_ptr<NSError>* error);
    // Loads in the background and calls the handler on `queue`.
    static void
    sendAsynchronousRequestQueueCompletionHandler(const std::shared_ptr<NSURLRequest>& request,
                                                  dispatch_queue_t queue,
                                                  CompletionHandler handler);

    // A connection for the request that tells `delegate`; it loads once started (at once
    // when `startImmediately`). Null when the request has no URL.
    static std::shared_ptr<NSURLConnection>
    initWithRequestDelegateStartImmediately(const std::shared_ptr<NSURLRequest>& request,
                                            std::weak_ptr<NSURLConnectionDataDelegate> delegate,
                                            bool startImmediately);
    // Where the delegate is told, instead of the main thread: a serial queue, set before
    // start().
    void setDelegateQueue(dispatch_queue_t queue) { delegateQueue_ = std::move(queue); }
    // Starts the load; later calls do nothing.
    void start();
    // Stops the load; the delegate hears nothing more. Any thread.
    void cancel();

private:
    // The body of one hop as it arrives, handed to the delegate queue.
    struct StreamedBody;

    NSURLConnection() = default;

    const dispatch_queue_t& queue() const;
    // Offers the first request to the delegate and loads it.
    void sendFirstRequest();
    // Tells the delegate the body that arrived since the last call.
    void deliverStreamedBody(StreamedBody& body);
    // Loads currentRequest_ and hands its outcome to the main thread.
    void loadCurrentRequest();
    // Tells the delegate of the hop's response before its body, unless it is a redirect.
    void responseDidArrive(const std::shared_ptr<NSURLResponse>& response);
    void hopDidComplete(const std::shared_ptr<NSURLResponse>& response,
                        std::optional<std::vector<uint8_t>> data,
                        const std::shared_ptr<NSError>& error);
    // The next request when the answer is a redirect to follow; null otherwise.
    std::shared_ptr<NSURLRequest> redirectRequestFor(const NSURLResponse& response) const;

    // The request of the current hop: the last redirect's once one was followed.
    std::shared_ptr<NSURLRequest> currentRequest_;
    std::weak_ptr<NSURLConnectionDataDelegate> delegate_;
    dispatch_queue_t delegateQueue_;
    // Both read by cancel() on any thread.
    std::atomic<uint64_t> loadId_ = 0;
    std::atomic<bool> ended_ = false;
    int redirects_ = 0;
    bool started_ = false;
    bool responseTold_ = false; // of the current hop
};
