/*
 * Fetches one ad response and turns it into a ZADAd. A fetcher runs one fetch only: either a
 * request it loads through ZADURLConnection, with itself as the connection's delegate, or headers
 * and content already in hand. The headers of every response, whether redirect, cached or final,
 * pass through processResponse into processHTTPHeaders. That step merges them into the ad,
 * classifies the response type, and copies tracking URLs and settings onto the ad, the user
 * defaults and shared services. A finished body goes through completedURLConnection, which reports
 * either a fetched ad or a no-fill, while failures go through
 * resourceFailedToLoadWithErrorResponseCode. The flags hasNotifiedDelegate_, isFailing_ and
 * adConnectionHasCompleted_ keep the delegate to one outcome per fetch, and a deadline fails a
 * load that does not complete in time.
 */
#include "ads/core/ZADAdFetcher.h"

#include "ads/base/NSDictionary+ZADObjectValidation.h"
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/ZADLogPrint.h"
#include "ads/base/ZADLogger.h"
#include "ads/base/ZADOrientationMaskFromString.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcherDelegate.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADCoreResetStage.h"
#include "ads/core/ZADSwipeToViewControllerConfigurations.h"
#include "ads/core/ZADTokenDispenser.h"
#include "ads/core/ZADURLConnection.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/signals/NSURLRequest+ZADNSURLRequestUtilities.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCSI.h"
#include "ads/signals/ZADLocationService.h"
#include "ads/signals/ZADTiming.h"
#include "platform/base/Check.h"
#include "platform/base/Locked.h"
#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/WeakAction.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <strings.h>
#include <utility>

namespace {
using Dictionary = PlistValue::Dictionary;

constexpr const char* kTooLargeMessage = "Request Error: Received invalid response (too large).";

// The header's value when it is text.
const std::string* textFor(const Dictionary& headers, const char* name) {
    // Null both when the name is absent and when its value is not text; the lookup is exact, so
    // callers pass lowercase names and look only in headers that processHTTPHeaders has already
    // lowercased.
    const auto found = headers.find(name);
    return found == headers.end() ? nullptr : found->second.string();
}

// The headers that list URLs at white space. A response may repeat each, and a URL may
// hold a comma, so a repeated one's values reach the fetcher apart (an array of texts)
// rather than joined with commas.
bool isURLListHeader(const std::string& name) {
    // Compared case-insensitively because processResponse calls this on the response's own header
    // names, before processHTTPHeaders lowercases them.
    for (const char* listHeader :
         {"x-rozu-click-tracking-urls", "x-rozu-tracking-urls", "x-rozu-manual-tracking-urls"}) {
        if (strcasecmp(name.c_str(), listHeader) == 0) {
            return true;
        }
    }
    return false;
}

// The URLs a list header names: its text, or each text of an array, split at white space;
// nothing when absent or of another type.
std::vector<std::shared_ptr<NSURL>> URLsFor(const Dictionary& headers, const char* name) {
    const auto found = headers.find(name);
    if (found == headers.end()) {
        return {};
    }
    // A single field: one text holding every URL.
    if (const auto* text = found->second.string()) {
        return ZADAdFetcher::ZADURLsFromWhitespaceSeparatedString(*text);
    }
    std::vector<std::shared_ptr<NSURL>> urls;
    // A repeated field: the URLs of each text are appended in order, and any element that is not
    // text is skipped; for example ["a b", "c"] gives a, b, c.
    if (const auto* values = found->second.array()) {
        for (const auto& value : *values) {
            if (const auto* text = value.string()) {
                auto more = ZADAdFetcher::ZADURLsFromWhitespaceSeparatedString(*text);
                urls.insert(urls.end(), more.begin(), more.end());
            }
        }
    }
    return urls;
}

// The platform's reading of a value as a bool (text: Y, y, T, t or 1-9 first).
std::optional<bool> boolFor(const Dictionary& headers, const char* name) {
    const auto found = headers.find(name);
    if (found == headers.end()) {
        return std::nullopt;
    }
    // Text goes through the platform's string reading; any other value type uses PlistValue's own
    // bool reading.
    if (const auto* text = found->second.string()) {
        return NSString::boolValue(*text);
    }
    return found->second.boolValue();
}

// The header's JSON object; a value that is missing, not text or not a JSON object is
// nothing (malformed text is logged).
std::optional<Dictionary> objectFor(const Dictionary& headers, const char* name) {
    const auto* text = textFor(headers, name);
    if (!text) {
        return std::nullopt;
    }
    // A decode error and valid JSON that is an array or a scalar are both refused here, with a log
    // line.
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(*text);
    if (decoded.hasError() || !decoded.value().dictionary()) {
        ZADLogPrint("Ignoring the header %@: not a JSON object: %@", std::string(name),
                    NSLogExcerpt(*text));
        return std::nullopt;
    }
    return *decoded.value().dictionary();
}

// Seconds from text that is a finite number and nothing else (blanks around it aside).
std::optional<double> secondsFrom(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    // Cleared first so that an ERANGE left over from an earlier call cannot reject this text.
    errno = 0;
    const double value = std::strtod(start, &end);
    while (end && std::isspace(static_cast<unsigned char>(*end))) {
        ++end;
    }
    // Examples: " 30 " gives 30, since strtod skips leading blanks and the loop above skips
    // trailing ones. "30s" stops at 's'. "" leaves end at start. "1e999" sets ERANGE. "inf" and
    // "nan" parse but fail isfinite.
    if (end == start || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

using Domains = std::set<std::string>;

// Read from the defaults once, on first use.
Locked<std::optional<Domains>>& whitelist() {
    // A function-local static, so it is built on first use; the Locked wrapper serialises the lazy
    // fill in whitelistedDomains against resetForTesting.
    static Locked<std::optional<Domains>> domains;
    return domains;
}
} // namespace

std::shared_ptr<ZADAdFetcher> ZADAdFetcher::init() {
    auto fetcher = make<ZADAdFetcher>();
    fetcher->adConnection_ = ZADURLConnection::init();
    // The timing category comes from this fetcher's own name, and the timer is started and ended
    // by markFetchStart and markFetchComplete.
    fetcher->timer_ = ZADTiming::initWithCategory(ZADTiming::nameOf(*fetcher));
    return fetcher;
}

ZADAdFetcher::~ZADAdFetcher() {
    // Stops any load still running when the fetcher goes away.
    adConnection_->cancel();
}

// Computed once and cached until resetForTesting. When the defaults hold an array, its strings
// alone are used, so an empty stored array means no host receives the token. Otherwise the set is
// the ad server base URL's host, or stays empty when that URL does not parse.
std::set<std::string> ZADAdFetcher::whitelistedDomains() {
    return whitelist().withLock([](std::optional<Domains>& whitelisted) {
        if (!whitelisted) {
            Domains domains;
            const auto stored =
                NSUserDefaults::standardUserDefaults()->objectForKey(kWhitelistedDomainsKey);
            if (stored.array()) {
                for (auto& host : ZADObjectValidation::zad_stringsOf(*stored.array())) {
                    domains.insert(std::move(host));
                }
            } else if (auto server = NSURL::URLWithString(ZADAdServer::baseURL())) {
                domains.insert(server->host());
            }
            whitelisted = std::move(domains);
        }
        return *whitelisted;
    });
}

void ZADAdFetcher::resetForTesting() {
    // Clearing the cache makes the next whitelistedDomains call read the defaults again; the
    // registration below runs this at the core reset stage.
    whitelist().store(std::nullopt);
}

namespace {
const ProcessResets::Registration kZADAdFetcherReset(kZADCoreResetStage,
                                                     &ZADAdFetcher::resetForTesting);
} // namespace

std::optional<NSHTTPHeaderFields>
ZADAdFetcher::requestHeadersForURL(const std::shared_ptr<NSURL>& url) {
    if (!url || NSString::lowercaseString(url->scheme()) != "https" ||
        !whitelistedDomains().count(url->host())) {
        return std::nullopt;
    }
    auto dispenser = ZADTokenDispenser::existingInstance();
    auto token = dispenser ? dispenser->token() : std::nullopt;
    if (!token) {
        return std::nullopt;
    }
    // Remembered so that an "x-rozu-oauth-token-status: clear" answer can refresh exactly the
    // token this fetch sent.
    signedInAdsToken_ = token;
    return NSHTTPHeaderFields{{"Authorization", "Bearer " + *token}};
}

bool ZADAdFetcher::fetchRequestURLDelegateError(
    const std::shared_ptr<NSURLRequest>& request,
    const std::shared_ptr<ZADAdFetcherDelegate>& delegate, std::shared_ptr<NSError>* error) {
    DCHECK_ON_MAIN_THREAD();
    // A fresh, empty ad and no prior headers; the request's answer supplies everything.
    return fetchRequestURLDelegateResponseHeadersResponseAdError(request, delegate, std::nullopt,
                                                                 ZADAd::init(), error);
}

bool ZADAdFetcher::fetchRemainingContentForAdHeadersDelegateError(
    const std::shared_ptr<ZADAd>& ad, const std::optional<Dictionary>& headers,
    const std::shared_ptr<ZADAdFetcherDelegate>& delegate, std::shared_ptr<NSError>* error) {
    DCHECK_ON_MAIN_THREAD();
    // A request is built only when the ad has no HTML yet but does have a URL. Otherwise the
    // request stays null and the fetch completes with the ad's existing content. A null ad with no
    // URL therefore completes at once with empty HTML, which reports NoFill.
    auto record = ad ? ad : ZADAd::init();
    std::shared_ptr<NSMutableURLRequest> request;
    if (record->adHTML().empty() && record->adURL()) {
        request = ZADNSURLRequestUtilities::zad_requestForURLDataHeadersType(
            record->adURL(), std::nullopt,
            requestHeadersForURL(record->adURL()).value_or(NSHTTPHeaderFields()), std::nullopt);
        request->setMaximumBodySize(kMaximumAdBodySize);
    }
    return fetchRequestURLDelegateResponseHeadersResponseAdError(request, delegate, headers, record,
                                                                 error);
}

bool ZADAdFetcher::fetchRequestURLDelegateResponseHeadersResponseAdError(
    const std::shared_ptr<NSURLRequest>& request,
    const std::shared_ptr<ZADAdFetcherDelegate>& delegate, const std::optional<Dictionary>& headers,
    const std::shared_ptr<ZADAd>& ad, std::shared_ptr<NSError>* error) {
    DCHECK_ON_MAIN_THREAD();
    // One fetch per object: the flags and the ad below belong to that single fetch.
    if (hasStartedFetch_) {
        if (error) {
            *error = ZADRequestError::errorWithCodeCustomMessage(
                ZADRequestError::NetworkError,
                "Could not start fetch. This object has already been used to fetch.");
        }
        return false;
    }
    hasStartedFetch_ = true;
    // Started before any early failure, so every path that reports an outcome can end the same
    // span.
    markFetchStart();
    delegate_ = delegate;
    ad_ = ad ? ad : ZADAd::init();
    if (request) {
        // Armed before the connection starts, so a load that never finishes fails as Timeout after
        // kFetchDeadline through fetchDeadlineDidPass.
        deadline_.startWithIntervalAction(
            kFetchDeadline, weakAction(self<ZADAdFetcher>(), &ZADAdFetcher::fetchDeadlineDidPass));
        // A request the connection cannot make fails through the delegate; a connection
        // that would not start at all ends the fetch here, its span with it.
        if (!adConnection_->startWithRequestURLDelegateError(
                request, std::static_pointer_cast<ZADURLConnectionDelegate>(self<ZADAdFetcher>()),
                nullptr)) {
            adConnectionHasCompleted_ = true;
            markFetchComplete();
            if (error) {
                *error = ZADRequestError::errorWithCodeCustomMessage(
                    ZADRequestError::NetworkError, "Failed to start ad connection.");
            }
            return false;
        }
    } else {
        // Nothing to load: the ad's current HTML is the result once the given headers are applied.
        adConnectionHasCompleted_ = true;
    }
    // HTML is only the starting type; every batch of headers processed afterwards, including the
    // ones just below, sets the type again from its own fields.
    ad_->setResponseType(ZADAd::HTML);
    if (headers) {
        // A classification failure here starts the failure path but does not change this call's
        // true result; the delegate hears of it later from the main queue.
        processHTTPHeaders(*headers);
    }
    if (adConnectionHasCompleted_) {
        // Completion is posted instead of called, so the delegate never hears of the outcome
        // inside this start call. If the headers above already failed, completedURLConnection
        // finds isFailing_ set and returns.
        dispatch_async(dispatch_get_main_queue(),
                       weakCall(weakSelf<ZADAdFetcher>(),
                                [](ZADAdFetcher& self) { self.completedURLConnection(); }));
    }
    return true;
}

void ZADAdFetcher::cancel() {
    DCHECK_ON_MAIN_THREAD();
    // Dropping the delegate silences every later report, and marking the connection complete makes
    // the deadline and any late callbacks return early.
    delegate_.reset();
    deadline_.stop();
    adConnection_->cancel();
    adConnectionHasCompleted_ = true;
}

void ZADAdFetcher::fetchDeadlineDidPass() {
    // A load that already finished, failed or was cancelled is left alone; a real time-out reports
    // status 0.
    if (adConnectionHasCompleted_) {
        return;
    }
    resourceFailedToLoadWithErrorResponseCode(
        ZADRequestError::errorWithCodeRequest(ZADRequestError::Timeout, request_), 0);
}

void ZADAdFetcher::processResponse(const std::shared_ptr<NSURLResponse>& response, bool isFinal) {
    const auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
    // Only HTTP responses carry headers worth reading; anything else is skipped.
    if (!http) {
        return;
    }
    // Only the final or cached response sets the status, but the headers of every redirect hop are
    // still processed, so trackers named along the chain are collected too.
    if (isFinal) {
        responseStatus_ = http->statusCode();
    }
    Dictionary headers;
    for (const auto& [name, value] : http->allHeaderFields()) {
        const auto values = http->valuesForHTTPHeaderField(name);
        // Only the three URL-list headers keep repeated fields apart; any other repeated field
        // keeps the single value that allHeaderFields gives.
        if (values.size() > 1 && isURLListHeader(name)) {
            headers[name] = PlistValue::Array(values.begin(), values.end());
        } else {
            headers[name] = value;
        }
    }
    processHTTPHeaders(headers);
}

std::shared_ptr<NSError>
ZADAdFetcher::connectionShouldRedirectToURL(ZADURLConnection&, const std::shared_ptr<NSURL>&) {
    DCHECK_ON_MAIN_THREAD();
    return nullptr; // every redirect is followed
}

void ZADAdFetcher::connectionLoadDidReceiveRedirectResponse(
    ZADURLConnection&, const std::shared_ptr<NSURLResponse>& response) {
    DCHECK_ON_MAIN_THREAD();
    processResponse(response, false);
}

bool ZADAdFetcher::connectionLoadShouldUseCachedResponse(
    ZADURLConnection&, const std::shared_ptr<NSURLResponse>& response) {
    DCHECK_ON_MAIN_THREAD();
    processResponse(response, true);
    // The cached copy is accepted only when the headers just read classify the answer as
    // mediation; every other kind is loaded fresh.
    return ad_->responseType() == ZADAd::Mediation;
}

void ZADAdFetcher::connectionLoadDidReceiveCachedResponse(
    ZADURLConnection&, const std::shared_ptr<NSURLResponse>& response) {
    DCHECK_ON_MAIN_THREAD();
    processResponse(response, true);
}

void ZADAdFetcher::connectionLoadDidFinishBaseURL(ZADURLConnection&,
                                                  const std::optional<std::string>& body,
                                                  const std::shared_ptr<NSURL>& baseURL) {
    DCHECK_ON_MAIN_THREAD();
    // A fetch that was cancelled or has already failed still gets this callback, but its outcome
    // is already settled.
    if (adConnectionHasCompleted_) {
        return; // cancelled, or already failed on its headers
    }
    // A whole answer of another status than 2xx is the server's refusal, never an ad.
    if (responseStatus_ && (*responseStatus_ < 200 || *responseStatus_ > 299)) {
        loadDidFailWithErrorHTTPStatusCode(nullptr, *responseStatus_);
        return;
    }
    // A missing body becomes empty HTML, and completedURLConnection then reports NoFill rather
    // than an ad.
    ad_->setAdHTML(body.value_or(std::string()));
    ad_->setAdBaseURL(baseURL);
    adConnectionHasCompleted_ = true;
    completedURLConnection();
}

void ZADAdFetcher::connectionLoadDidFailHTTPStatusCode(ZADURLConnection&,
                                                       const std::shared_ptr<NSError>& error,
                                                       long statusCode) {
    DCHECK_ON_MAIN_THREAD();
    if (adConnectionHasCompleted_) {
        return;
    }
    loadDidFailWithErrorHTTPStatusCode(error, statusCode);
}

void ZADAdFetcher::loadDidFailWithErrorHTTPStatusCode(const std::shared_ptr<NSError>& failure,
                                                      long status) {
    // The partial content is cleared so that the ad the delegate receives never carries part of a
    // failed body.
    ad_->setAdHTML(std::string());
    ad_->setAdBaseURL(nullptr);
    // The loader's own ends say more than the status: a server silent for the loader's
    // time-out, and an answer larger than this fetch reads.
    const bool loaderError = failure && failure->domain() == NSURLErrorDomain;
    std::shared_ptr<NSError> error;
    if (loaderError && failure->code() == NSURLErrorTimedOut) {
        error = ZADRequestError::errorWithCodeRequestHTTPStatusCodeCustomMessageUnderlyingError(
            ZADRequestError::Timeout, request_, status, std::nullopt, failure);
    } else if (loaderError && failure->code() == NSURLErrorDataLengthExceedsMaximum) {
        error = ZADRequestError::errorWithCodeRequestHTTPStatusCodeCustomMessageUnderlyingError(
            ZADRequestError::ReceivedInvalidResponse, request_, status,
            std::string(kTooLargeMessage), failure);
    } else if (status == 400) {
        error = ZADRequestError::errorWithCodeRequest(ZADRequestError::InvalidRequest, request_);
        ZADLogger::sharedInstance()->logPublicMessage(kRejectedParametersMessage);
    } else if (status >= 401) {
        error = ZADRequestError::errorWithCodeRequestHTTPStatusCode(ZADRequestError::ServerError,
                                                                    request_, status);
    } else if (status == -1) {
        error = ZADRequestError::errorWithCodeRequestHTTPStatusCode(
            ZADRequestError::ReceivedInvalidResponse, request_, status);
    } else {
        error = ZADRequestError::errorWithCodeRequestHTTPStatusCode(ZADRequestError::NetworkError,
                                                                    request_, status);
    }
    resourceFailedToLoadWithErrorResponseCode(error, status);
}

void ZADAdFetcher::completedURLConnection() {
    // Runs only once the connection has finished, and never after a failure or a report has begun;
    // the connection and start paths may both reach here.
    if (hasNotifiedDelegate_ || isFailing_ || !adConnectionHasCompleted_) {
        return;
    }
    auto delegate = delegate_.lock();
    if (!delegate) {
        return; // cancelled: the span stays open, as on the failure path
    }
    hasNotifiedDelegate_ = true;
    markFetchComplete();
    auto keep = self<ZADAdFetcher>(); // the delegate may drop its fetcher
    // Success needs both a type other than Failure and some HTML. A typed answer with no HTML is
    // NoFill, while a Failure type is InternalError; both come with response code 0.
    if (ad_->responseType() != ZADAd::Failure && !ad_->adHTML().empty()) {
        delegate->adFetcherDidFetchAd(*this, ad_);
        return;
    }
    delegate->adFetcherDidFailToFetchAdWithErrorResponseCode(
        *this, ad_,
        ZADRequestError::errorWithCodeRequest(ad_->responseType() != ZADAd::Failure
                                                  ? ZADRequestError::NoFill
                                                  : ZADRequestError::InternalError,
                                              request_),
        0);
}

void ZADAdFetcher::resourceFailedToLoadWithErrorResponseCode(const std::shared_ptr<NSError>& error,
                                                             long responseCode) {
    // The first failure wins; later ones, and any failure after a success report, are dropped.
    if (hasNotifiedDelegate_ || isFailing_) {
        return;
    }
    // The load stops now; the delegate hears of it from the main queue, so never inside a
    // start call that found the failure in the headers it was given.
    isFailing_ = true;
    adConnectionHasCompleted_ = true;
    // The load stops now, even though the report waits for the main queue.
    adConnection_->cancel();
    dispatch_async(dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADAdFetcher>(), [error, responseCode](ZADAdFetcher& self) {
                       auto delegate = self.delegate_.lock();
                       // A cancel between the post and this block removes the delegate, and a
                       // report made in between sets the flag; either way nothing more is said.
                       if (!delegate || self.hasNotifiedDelegate_) {
                           return;
                       }
                       self.hasNotifiedDelegate_ = true;
                       self.markFetchComplete();
                       auto keep = self.self<ZADAdFetcher>();
                       delegate->adFetcherDidFailToFetchAdWithErrorResponseCode(
                           self, self.ad_, error, responseCode);
                       // Drops the delegate and stops the connection and deadline, so nothing else
                       // reaches the delegate from this fetch.
                       self.cancel();
                   }));
}

void ZADAdFetcher::markFetchStart() {
    timer_->start();
}

void ZADAdFetcher::markFetchComplete() {
    // The deadline is stopped together with the timer, so a fetch that has reported can no longer
    // time out.
    deadline_.stop();
    timer_->end();
}

uint64_t
ZADAdFetcher::adResponseTypeFromHeadersRequestError(const Dictionary& headers,
                                                    std::shared_ptr<NSError>* error) const {
    // The mediation flag decides first. Its content type must begin with "application/json",
    // checked case-sensitively, so "application/json; charset=utf-8" gives Mediation, while
    // "text/html" gives Failure with a ServerError.
    if (boolFor(headers, "x-rozu-mediation").value_or(false)) {
        const auto* type = textFor(headers, "content-type");
        if (type && type->rfind("application/json", 0) == 0) {
            return ZADAd::Mediation;
        }
        if (error) {
            *error = ZADRequestError::errorWithCodeRequest(ZADRequestError::ServerError, request_);
        }
        return ZADAd::Failure;
    }
    // Then a native format, matched without regard to case, then permission for custom rendering;
    // anything else is HTML.
    if (const auto* format = textFor(headers, "x-rozu-ad-format");
        format && NSString::lowercaseString(*format) == "native") {
        return ZADAd::Native;
    }
    if (boolFor(headers, "x-rozu-custom-rendering-allowed").value_or(false)) {
        return ZADAd::CustomRendering;
    }
    return ZADAd::HTML;
}

std::vector<std::shared_ptr<NSURL>>
ZADAdFetcher::ZADURLsFromWhitespaceSeparatedString(const std::string& text) {
    std::vector<std::shared_ptr<NSURL>> urls;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        if (end > at) {
            if (auto url = NSURL::URLWithString(text.substr(at, end - at))) {
                urls.push_back(std::move(url));
            }
        }
        at = end;
    }
    return urls;
}

void ZADAdFetcher::processHTTPHeaders(const Dictionary& given) {
    // Names are lowercased so that lookups by lowercase literal match any capitalisation the
    // server used.
    Dictionary headers;
    for (const auto& [name, value] : given) {
        headers[NSString::lowercaseString(name)] = value;
    }
    // Earlier batches, such as redirect hops, stay in the ad's stored headers; a name that appears
    // again takes the newer value.
    Dictionary merged = ad_->responseHeaders();
    for (const auto& [name, value] : headers) {
        merged[name] = value;
    }
    ad_->setResponseHeaders(std::move(merged));

    std::shared_ptr<NSError> classificationError;
    // Classified from this batch alone, so the last response's headers decide the ad's type.
    const uint64_t type = adResponseTypeFromHeadersRequestError(headers, &classificationError);
    ad_->setResponseType(type);
    if (type == ZADAd::Failure) {
        // The remaining headers are still applied; only the outcome is settled as a failure.
        resourceFailedToLoadWithErrorResponseCode(classificationError, 0);
    }

    // Appended across batches, while the ad itself drops duplicates and keeps its per-list cap.
    ad_->addClickURLsFromArray(URLsFor(headers, "x-rozu-click-tracking-urls"));
    ad_->addImpressionURLsFromArray(URLsFor(headers, "x-rozu-tracking-urls"));
    ad_->addManualImpressionURLsFromArray(URLsFor(headers, "x-rozu-manual-tracking-urls"));
    auto defaults = NSUserDefaults::standardUserDefaults();
    const auto* optedOut = textFor(headers, "x-rozu-content-url-opted-out");
    // Only the exact text "false" turns content hashing on; an absent header or any other value
    // turns it off and removes the stored key, on every batch.
    if (optedOut && *optedOut == "false") {
        ZADApplication::sharedInstance()->startContentHashing();
        defaults->setBoolForKey(true, kContentURLEnabledKey);
    } else {
        ZADApplication::sharedInstance()->stopContentHashing();
        defaults->removeObjectForKey(kContentURLEnabledKey);
    }
    // Written only when the header is present, so an earlier stored choice survives a response
    // without it.
    if (const auto* render = textFor(headers, "x-rozu-render-in-browser")) {
        defaults->setBoolForKey(NSString::boolValue(*render), kRenderInBrowserKey);
    }
    // Replaced on every batch: an absent or malformed header clears the ad's earlier
    // configuration.
    ad_->setActiveViewConfigurations(objectFor(headers, "x-rozu-activeview"));
    // Only ever raised to 1; a later batch without the header does not set it back to 0.
    if (const auto* displayed = textFor(headers, "x-rozu-use-displayed-impression");
        displayed && NSString::boolValue(*displayed)) {
        ad_->setImpressionDefinition(1);
    }
    if (const auto* orientation = textFor(headers, "x-rozu-orientation")) {
        // A mask of 0 means the text was not recognised; the ad keeps its earlier orientations.
        if (const uint64_t mask = ZADOrientationMaskFromString(*orientation)) {
            ad_->setSupportedOrientations(mask);
        } else {
            ZADLogPrint(
                "Ignoring the header x-rozu-orientation: not any, portrait or landscape: %@",
                NSLogExcerpt(*orientation));
        }
    }
    // Empty text is skipped silently. Otherwise "45" sets 45 seconds, and "-5", "abc" or a value
    // above kLongestRefreshRate is logged and ignored.
    if (const auto* rate = textFor(headers, "x-rozu-refresh-rate"); rate && !rate->empty()) {
        const auto seconds = secondsFrom(*rate);
        if (seconds && *seconds >= 0 && *seconds <= kLongestRefreshRate) {
            ad_->setReloadInterval(*seconds);
        } else {
            ZADLogPrint("Ignoring the header x-rozu-refresh-rate: not a number of seconds from 0 "
                        "to a day: %@",
                        NSLogExcerpt(*rate));
        }
    }
    const auto* dialog = textFor(headers, "x-rozu-debug-dialog");
    // Both strings are reset on each batch and cleared when the header is absent.
    ad_->setDebugDialogString(dialog ? std::optional(*dialog) : std::nullopt);
    const auto* adSize = textFor(headers, "x-rozu-ad-size");
    ad_->setCustomAdSizeString(adSize ? std::optional(*adSize) : std::nullopt);
    // Scrolling stays on unless the header reads true, and it is reset on each batch.
    ad_->setScrollEnabled(
        !boolFor(headers, "x-rozu-disable-activation-and-scroll").value_or(false));
    if (const auto useHTTPS = boolFor(headers, "x-rozu-use-https")) {
        defaults->setBoolForKey(*useHTTPS, kUseHTTPSKey);
    } else if (defaults->objectForKey(kUseHTTPSKey).isNull()) {
        defaults->setBoolForKey(false, kUseHTTPSKey);
    }
    if (const auto* status = textFor(headers, "x-rozu-oauth-token-status");
        status && NSString::lowercaseString(*status) == "clear" && signedInAdsToken_) {
        if (auto dispenser = ZADTokenDispenser::existingInstance()) {
            dispenser->refreshToken(*signedInAdsToken_);
        }
        signedInAdsToken_.reset();
    }
    // Only turns fluid height on; no header turns it off.
    if (const auto* fluid = textFor(headers, "x-rozu-fluid");
        fluid && NSString::lowercaseString(*fluid) == "height") {
        ad_->setFluid(true);
    }
    if (const auto* queryID = textFor(headers, "x-rozu-zws-query-id")) {
        ZADCSI::sharedInstance()->setZWSQueryID(*queryID);
    }
    if (auto locationService = ZADLocationService::sharedInstance()) {
        // Set on each batch, so a batch without the header withdraws the publisher's
        // authorisation.
        locationService->setPublisherAuthorized(
            boolFor(headers, "x-rozu-auto-collect-location").value_or(false));
    }
    if (auto swipe = objectFor(headers, "x-rozu-swipe-to-view-controller");
        swipe && !swipe->empty()) {
        ad_->setSwipeToViewControllerConfigurations(
            ZADSwipeToViewControllerConfigurations::initWithSwipeConfigurations(*swipe));
    }
    if (auto protection = objectFor(headers, "x-rozu-auto-protection-configuration")) {
        ad_->setAutoClickProtection(ZADAutoClickProtection::initWithDictionary(*protection));
    }
}
