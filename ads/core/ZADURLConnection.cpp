/*
 * Runs one load through start, the platform connection's callbacks and stop. start first tries the
 * shared memory cache, then hands the request to a platform connection with this object as its
 * data delegate. The callbacks (redirect, response, data chunks, then finish or failure) update
 * the source and destination URLs, the response and the body, and pass each step to the weakly
 * held delegate. stop() resets that state so the object can start again. Callbacks that may let
 * the delegate drop this object first take a strong reference to it.
 */
#include "ads/core/ZADURLConnection.h"

#include "ads/base/NSHTTPURLResponse+ZADHeaderParser.h"
#include "ads/base/NSString+ZADStringNumberAdditions.h"
#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/core/ZADCachedURLResponse.h"
#include "ads/core/ZADCoreResetStage.h"
#include "ads/core/ZADURLConnectionDelegate.h"
#include "ads/core/public/ZADRequestError.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURLConnection.h"
#include "platform/foundation/NSURLRequest.h"

#include <utility>

namespace {
// The body as text, nothing when it is not UTF-8.
std::optional<std::string> textOf(const std::vector<uint8_t>& data) {
    // The body is copied into a string before the check, so the delegate gets nothing rather than
    // bytes it could misread as text.
    std::string text(data.begin(), data.end());
    if (!NSString::isValidUTF8(text)) {
        return std::nullopt;
    }
    return text;
}
} // namespace

ZADURLConnection::~ZADURLConnection() {
    // A load still running when the object goes away is cancelled.
    if (connection_) {
        connection_->cancel();
    }
}

ZADURLConnection::MemoryCache& ZADURLConnection::memoryCache() {
    // Built once on first use through static initialisation and never deleted, so the cache stays
    // usable until the process ends.
    static auto* cache = [] {
        auto* made = new MemoryCache;
        made->setCountLimit(kMemoryCacheCountLimit);
        return made;
    }();
    return *cache;
}

void ZADURLConnection::clearCache() {
    memoryCache().removeAllObjects();
}

namespace {
// Registered with the core reset stage, so a process reset empties the cache that all connections
// share.
const ProcessResets::Registration kZADURLConnectionReset(kZADCoreResetStage,
                                                         &ZADURLConnection::clearCache);
} // namespace

std::string ZADURLConnection::cacheKeyForURL(const NSURL& url) {
    // A URL carrying a slot name is keyed by host, path and slot only, so loads of one slot that
    // differ in other parameters share an entry; e.g. host "h", path "/ad" and slot "top" hash the
    // text "h/adtop".
    const auto slot = ZADNSURLUtilities::zad_parameterValueForKey(url, "slotname");
    const std::string text =
        slot ? NSString::stringWithFormat("%@%@%@", url.host(), url.path(), *slot)
             : url.absoluteString();
    // The text of a URL is ASCII, so always UTF-8.
    const auto digest =
        ZADStringNumberAdditions::zad_MD5Data(text).value_or(std::vector<uint8_t>());
    return std::string(digest.begin(), digest.end());
}

bool ZADURLConnection::startWithRequestURLDelegateError(
    const std::shared_ptr<NSURLRequest>& request, std::weak_ptr<ZADURLConnectionDelegate> delegate,
    std::shared_ptr<NSError>* error) {
    // A second start while loading is refused without touching the running load's state.
    if (isInProgress_) {
        if (error) {
            *error = ZADRequestError::errorWithCodeCustomMessage(
                ZADRequestError::NetworkError,
                NSString::stringWithFormat("Ignoring -- Currently loading %@",
                                           sourceURL_ ? sourceURL_->absoluteString()
                                                      : std::string()));
        }
        return false;
    }
    delegate_ = std::move(delegate);
    sourceURL_ = request ? request->URL() : nullptr;
    destinationURL_ = sourceURL_;
    // keep is also passed to the platform connection as its data delegate.
    auto keep = self<ZADURLConnection>(); // a delegate may drop this object when told
    // allowCache_ is set only once a delegate has declared an answer cacheable, so a new object
    // always goes to the network first; a cache hit returns true while isInProgress_ stays false.
    if (allowCache_) {
        if (auto entry = cachedResponseForURL(sourceURL_)) {
            if (auto client = delegate_.lock()) {
                serveCachedResponse(*client, *entry);
            }
            return true;
        }
    }
    connection_ = NSURLConnection::initWithRequestDelegateStartImmediately(
        request, std::static_pointer_cast<NSURLConnectionDataDelegate>(keep), false);
    // A connection the platform refuses is reported as a failure with no error and status -1, yet
    // start still returns true, so callers learn of it only through the delegate.
    if (!connection_) {
        if (auto client = delegate_.lock()) {
            client->connectionLoadDidFailHTTPStatusCode(*this, nullptr, -1);
        }
        return true;
    }
    // The body is emptied and the flag set only once the platform has accepted the request.
    receivedData_.clear();
    isInProgress_ = true;
    connection_->start();
    return true;
}

void ZADURLConnection::stop() {
    // connection_ is cleared before the cancel, so the member never holds a cancelled connection.
    if (auto connection = std::exchange(connection_, nullptr)) {
        connection->cancel();
    }
    sourceURL_.reset();
    destinationURL_.reset();
    response_.reset();
    receivedData_.clear();
    isInProgress_ = false;
}

void ZADURLConnection::cancel() {
    // With the delegate dropped first, neither stop() nor any callback that still arrives reaches
    // it.
    delegate_.reset();
    stop();
}

std::shared_ptr<ZADCachedURLResponse>
ZADURLConnection::cachedResponseForURL(const std::shared_ptr<NSURL>& url) {
    if (!url) {
        return nullptr;
    }
    const auto key = cacheKeyForURL(*url);
    auto entry = memoryCache().objectForKey(key);
    // Expired entries are evicted on lookup; an entry whose expiry equals now counts as expired.
    if (entry && entry->expirationDate() <= NSDate::date()) {
        memoryCache().removeObjectForKey(key);
        return nullptr;
    }
    return entry;
}

bool ZADURLConnection::tryToStoreResponseAndData() {
    const auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response_);
    if (!http || !sourceURL_) {
        return false;
    }
    // Nothing is stored without an expiration date from the headers, or with one already past. The
    // key comes from the source URL while the entry keeps where the redirects led, so a later hit
    // reports the final URL.
    const auto expiration = ZADHeaderParser::zad_expirationDate(*http);
    if (!expiration || *expiration < NSDate::date()) {
        return false;
    }
    auto entry = ZADCachedURLResponse::initWithResponseDataExpirationDateDestinationURL(
        http, receivedData_, expiration, destinationURL_);
    memoryCache().setObjectForKey(std::move(entry), cacheKeyForURL(*sourceURL_));
    return true;
}

void ZADURLConnection::serveCachedResponse(ZADURLConnectionDelegate& delegate,
                                           const ZADCachedURLResponse& entry) {
    // A cached answer reaches the delegate as a response and then a finish, as a network load
    // does, with the same text decoding.
    delegate.connectionLoadDidReceiveCachedResponse(*this, entry.response());
    delegate.connectionLoadDidFinishBaseURL(*this, textOf(entry.data()), entry.destinationURL());
}

std::shared_ptr<NSURLRequest> ZADURLConnection::connectionWillSendRequestRedirectResponse(
    NSURLConnection&, std::shared_ptr<NSURLRequest> request,
    const std::shared_ptr<NSURLResponse>& redirectResponse) {
    auto delegate = delegate_.lock();
    // The first request, which has no redirect response, goes out unchanged.
    if (!redirectResponse) {
        return request;
    }
    // With no delegate, every redirect is followed and only the new URL is recorded.
    if (!delegate) {
        destinationURL_ = request->URL();
        return request;
    }
    auto keep = self<ZADURLConnection>();
    // A non-null result is the refusal error: the load stops before the delegate hears of the
    // failure, and a null request cancels the redirect.
    if (auto refusal = delegate->connectionShouldRedirectToURL(*this, request->URL())) {
        stop();
        delegate->connectionLoadDidFailHTTPStatusCode(*this, refusal, -1);
        return nullptr;
    }
    // The delegate may have stopped or cancelled the load inside the callback; the redirect is
    // then dropped.
    if (!isInProgress_) {
        return nullptr;
    }
    destinationURL_ = request->URL();
    delegate->connectionLoadDidReceiveRedirectResponse(*this, redirectResponse);
    // Checked again because the delegate may stop the load while told of the redirect.
    return isInProgress_ ? request : nullptr;
}

void ZADURLConnection::connectionDidReceiveResponse(
    NSURLConnection&, const std::shared_ptr<NSURLResponse>& response) {
    // Each response starts the body afresh, so data from an earlier response is not mixed into
    // this one's.
    response_ = response;
    receivedData_.clear();
    auto delegate = delegate_.lock();
    if (!delegate) {
        return;
    }
    auto keep = self<ZADURLConnection>();
    const bool cacheable = delegate->connectionLoadShouldUseCachedResponse(*this, response);
    // Nothing more to do when the delegate declines, or when it stopped the load while answering.
    if (!cacheable || !isInProgress_) {
        return;
    }
    // stop() does not reset allowCache_, so it stays set for this object's later starts, which
    // lets start consult the cache.
    allowCache_ = true;
    if (auto entry = cachedResponseForURL(sourceURL_)) {
        // The network's body is not read: the kept answer stands for it.
        stop();
        serveCachedResponse(*delegate, *entry);
    }
}

void ZADURLConnection::connectionDidReceiveData(NSURLConnection&,
                                                const std::vector<uint8_t>& data) {
    // Chunks are appended in arrival order, so at finish receivedData_ holds the whole body.
    receivedData_.insert(receivedData_.end(), data.begin(), data.end());
}

void ZADURLConnection::connectionDidFinishLoading(NSURLConnection&) {
    auto keep = self<ZADURLConnection>();
    // The answer is stored before the delegate is told and before stop() clears response_ and
    // receivedData_, which the store reads.
    if (allowCache_) {
        tryToStoreResponseAndData();
    }
    const auto body = textOf(receivedData_);
    // Copied so the argument stays valid even if the delegate stops or restarts the load inside
    // the callback.
    const auto destination = destinationURL_;
    if (auto delegate = delegate_.lock()) {
        delegate->connectionLoadDidFinishBaseURL(*this, body, destination);
    }
    stop();
}

void ZADURLConnection::connectionDidFailWithError(NSURLConnection&,
                                                  const std::shared_ptr<NSError>& error) {
    auto keep = self<ZADURLConnection>();
    const auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response_);
    // The status is -1 when no HTTP response arrived, as for a refused start.
    const long status = http ? http->statusCode() : -1;
    if (auto delegate = delegate_.lock()) {
        delegate->connectionLoadDidFailHTTPStatusCode(*this, error, status);
    }
    stop();
}
