#include "platform/foundation/NSURLConnection.h"

#include "platform/base/NSThread.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/URLLoader.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <mutex>
#include <utility>

namespace {

// The connections' own loading thread, apart from the session's; never destroyed: the
// program's end stops it.
URLLoader& connectionLoader() {
    static auto* loader = [] {
        auto* made = new URLLoader;
        made->stopAtProcessEnd();
        return made;
    }();
    return *loader;
}

struct Outcome {
    std::shared_ptr<NSURLResponse> response;
    std::optional<std::vector<uint8_t>> data;
    std::shared_ptr<NSError> error;
};

std::optional<int> effectivePort(const NSURL& url) {
    if (url.port()) {
        return url.port();
    }
    const std::string scheme = NSString::lowercaseString(url.scheme());
    if (scheme == "http") {
        return 80;
    }
    if (scheme == "https") {
        return 443;
    }
    return std::nullopt;
}

// Whether a redirect stays where its credentials were meant to go: same scheme (so never
// from https down to http), host and port.
bool sameOrigin(const NSURL& from, const NSURL& to) {
    return NSString::lowercaseString(from.scheme()) == NSString::lowercaseString(to.scheme()) &&
           NSString::lowercaseString(from.host()) == NSString::lowercaseString(to.host()) &&
           effectivePort(from) == effectivePort(to);
}

} // namespace

std::optional<std::vector<uint8_t>> NSURLConnection::sendSynchronousRequestReturningResponseError(
    const std::shared_ptr<NSURLRequest>& request, std::shared_ptr<NSURLResponse>* response,
    std::shared_ptr<NSError>* error) {
    if (NSThread::isMainThread()) {
        NSLog("NSURLConnection: a synchronous load of %@ blocks the main thread until it ends",
              request ? NSDescription(request->URL()) : std::string("(null)"));
    }
    // The completion comes on the loader's thread, so waiting here needs no dispatch queue.
    // The promise is shared: the loader may still hold it when this call has returned.
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> finished = promise->get_future();
    connectionLoader().load(request, [promise](std::shared_ptr<NSURLResponse> loadedResponse,
                                               std::optional<std::vector<uint8_t>> data,
                                               std::shared_ptr<NSError> loadError) {
        promise->set_value({std::move(loadedResponse), std::move(data), std::move(loadError)});
    });
    Outcome outcome = finished.get();
    if (response) {
        *response = std::move(outcome.response);
    }
    if (error) {
        *error = std::move(outcome.error);
    }
    return std::move(outcome.data);
}

void NSURLConnection::sendAsynchronousRequestQueueCompletionHandler(
    const std::shared_ptr<NSURLRequest>& request, dispatch_queue_t queue,
    CompletionHandler handler) {
    connectionLoader().load(request, [queue = std::move(queue), handler = std::move(handler)](
                                         std::shared_ptr<NSURLResponse> response,
                                         std::optional<std::vector<uint8_t>> data,
                                         std::shared_ptr<NSError> error) {
        if (handler) {
            dispatch_async(queue, [handler, response = std::move(response), data = std::move(data),
                                   error = std::move(error)] { handler(response, data, error); });
        }
    });
}

std::shared_ptr<NSURLConnection> NSURLConnection::initWithRequestDelegateStartImmediately(
    const std::shared_ptr<NSURLRequest>& request,
    std::weak_ptr<NSURLConnectionDataDelegate> delegate, bool startImmediately) {
    if (!request || !request->URL()) {
        return nullptr;
    }
    auto connection = make<NSURLConnection>();
    connection->currentRequest_ = request;
    connection->delegate_ = std::move(delegate);
    if (startImmediately) {
        connection->start();
    }
    return connection;
}

namespace {
// The least body a delivery to the delegate waits for, but for the last.
constexpr size_t kStreamedPieceBytes = 64 * 1024;
} // namespace

struct NSURLConnection::StreamedBody {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    // The buffer of the last piece told, emptied and given back: the two take turns, so a
    // long body is not copied into fresh memory piece after piece.
    std::vector<uint8_t> spare;
    // A delivery is on the delegate queue and will take what `bytes` holds by then.
    bool deliveryQueued = false;
    // Set on the loader's thread once the hop's answer is known to be no redirect.
    bool streaming = false;
};

const dispatch_queue_t& NSURLConnection::queue() const {
    static const dispatch_queue_t main = dispatch_get_main_queue();
    return delegateQueue_ ? delegateQueue_ : main;
}

void NSURLConnection::start() {
    if (started_) {
        return;
    }
    started_ = true;
    if (delegateQueue_) {
        dispatch_async(delegateQueue_,
                       [connection = self<NSURLConnection>()] { connection->sendFirstRequest(); });
        return;
    }
    sendFirstRequest();
}

void NSURLConnection::sendFirstRequest() {
    if (ended_) {
        return;
    }
    auto delegate = delegate_.lock();
    if (delegate) {
        auto keep = self<NSURLConnection>(); // the delegate may drop its connection
        auto sent =
            delegate->connectionWillSendRequestRedirectResponse(*this, currentRequest_, nullptr);
        if (ended_) {
            return;
        }
        if (sent && sent->URL()) {
            currentRequest_ = std::move(sent);
        }
    }
    loadCurrentRequest();
}

void NSURLConnection::cancel() {
    if (ended_.exchange(true)) {
        return;
    }
    if (const uint64_t id = loadId_) {
        connectionLoader().cancel(id);
    }
}

void NSURLConnection::loadCurrentRequest() {
    // The load holds its connection until the answer was handled, as the platform's run
    // loop holds a scheduled connection.
    auto connection = self<NSURLConnection>();
    auto body = std::make_shared<StreamedBody>();
    responseTold_ = false;
    // The loader's thread reads currentRequest_ (to tell a redirect) only while this hop
    // runs; it changes only once the hop has completed.
    loadId_ = connectionLoader().load(
        currentRequest_,
        [connection, body](std::shared_ptr<NSURLResponse> response,
                           std::optional<std::vector<uint8_t>> data,
                           std::shared_ptr<NSError> error) {
            dispatch_async(connection->queue(),
                           [connection, body, response = std::move(response),
                            data = std::move(data), error = std::move(error)]() mutable {
                               connection->deliverStreamedBody(*body);
                               connection->hopDidComplete(response, std::move(data), error);
                           });
        },
        URLLoader::Redirects::Report,
        [connection, body](std::shared_ptr<NSURLResponse> response) {
            // A redirect's body is no part of the answer: it stays with the hop's end.
            body->streaming = !connection->redirectRequestFor(*response);
            dispatch_async(connection->queue(), [connection, response = std::move(response)] {
                connection->responseDidArrive(response);
            });
        },
        [connection, body](const uint8_t* bytes, size_t length) {
            if (!body->streaming) {
                return false;
            }
            bool queueDelivery = false;
            {
                std::lock_guard lock(body->mutex);
                body->bytes.insert(body->bytes.end(), bytes, bytes + length);
                // Small pieces wait for more (the hop's end takes what is left): a hand-over
                // per piece the network brings would cost more than the piece.
                queueDelivery = body->bytes.size() >= kStreamedPieceBytes &&
                                !std::exchange(body->deliveryQueued, true);
            }
            if (queueDelivery) {
                dispatch_async(connection->queue(),
                               [connection, body] { connection->deliverStreamedBody(*body); });
            }
            return true;
        });
}

void NSURLConnection::deliverStreamedBody(StreamedBody& body) {
    std::vector<uint8_t> bytes;
    {
        std::lock_guard lock(body.mutex);
        bytes.swap(body.bytes);
        body.bytes.swap(body.spare);
        body.deliveryQueued = false;
    }
    auto delegate = delegate_.lock();
    if (!ended_ && delegate && !bytes.empty()) {
        delegate->connectionDidReceiveData(*this, bytes);
    }
    bytes.clear();
    std::lock_guard lock(body.mutex);
    if (bytes.capacity() > body.spare.capacity()) {
        body.spare.swap(bytes);
    }
}

void NSURLConnection::responseDidArrive(const std::shared_ptr<NSURLResponse>& response) {
    // The hop's end comes after this on the same queue; a redirect is left to it, as it
    // may be followed rather than told.
    auto delegate = delegate_.lock();
    if (ended_ || !delegate || responseTold_ || redirectRequestFor(*response)) {
        return;
    }
    responseTold_ = true;
    delegate->connectionDidReceiveResponse(*this, response);
}

std::shared_ptr<NSURLRequest>
NSURLConnection::redirectRequestFor(const NSURLResponse& response) const {
    const auto* http = dynamic_cast<const NSHTTPURLResponse*>(&response);
    if (!http) {
        return nullptr;
    }
    const long status = http->statusCode();
    const auto location = http->valueForHTTPHeaderField("Location");
    if (!location ||
        (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)) {
        return nullptr;
    }
    auto target = NSURL::URLWithStringRelativeToURL(*location, currentRequest_->URL());
    if (!target) {
        return nullptr;
    }
    auto next = NSMutableURLRequest::requestWithURLCachePolicyTimeoutInterval(
        target, currentRequest_->cachePolicy(), currentRequest_->timeoutInterval());
    next->setAllHTTPHeaderFields(currentRequest_->allHTTPHeaderFields());
    if (!sameOrigin(*currentRequest_->URL(), *target)) {
        next->setValueForHTTPHeaderField(std::nullopt, "Authorization");
        next->setValueForHTTPHeaderField(std::nullopt, "Cookie");
    }
    next->setMaximumBodySize(currentRequest_->maximumBodySize());
    next->setHTTPShouldHandleCookies(currentRequest_->HTTPShouldHandleCookies());
    const std::string& method = currentRequest_->HTTPMethod();
    // A "see other", and a moved POST as every browser treats it, continue as a GET.
    if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
        next->setValueForHTTPHeaderField(std::nullopt, "Content-Type");
        next->setValueForHTTPHeaderField(std::nullopt, "Content-Length");
    } else {
        next->setHTTPMethod(method);
        next->setHTTPBody(currentRequest_->HTTPBody());
    }
    return next;
}

void NSURLConnection::hopDidComplete(const std::shared_ptr<NSURLResponse>& response,
                                     std::optional<std::vector<uint8_t>> data,
                                     const std::shared_ptr<NSError>& error) {
    loadId_ = 0;
    auto delegate = delegate_.lock();
    if (ended_ || !delegate) {
        ended_ = true;
        return;
    }
    std::shared_ptr<NSError> failure = error;
    if (!failure && response) {
        if (auto next = redirectRequestFor(*response)) {
            if (redirects_ == URLLoader::maximumRedirects) {
                failure = NSURLErrorWithCode(NSURLErrorHTTPTooManyRedirects,
                                             currentRequest_->URL()->absoluteString());
            } else {
                auto sent = delegate->connectionWillSendRequestRedirectResponse(
                    *this, std::move(next), response);
                if (ended_) {
                    return;
                }
                if (sent && sent->URL()) {
                    ++redirects_;
                    currentRequest_ = std::move(sent);
                    loadCurrentRequest();
                    return;
                }
            }
        }
    }
    // A response that came with a failure (a body broken off) is told first, unless it was
    // told when its headers arrived.
    if (response && !responseTold_) {
        delegate->connectionDidReceiveResponse(*this, response);
        if (ended_) {
            return;
        }
    }
    if (failure) {
        ended_ = true;
        delegate->connectionDidFailWithError(*this, failure);
        return;
    }
    if (data && !data->empty()) {
        delegate->connectionDidReceiveData(*this, *data);
        if (ended_) {
            return;
        }
    }
    ended_ = true;
    delegate->connectionDidFinishLoading(*this);
}
