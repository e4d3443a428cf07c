// The one-shot fetch of an ad response into an ad record: it adds the signed-in
// authorisation for the engine's own hosts, loads the URL (following every redirect),
// reads the "x-rozu-" headers into the record and the engine's settings, classifies the
// response (HTML, mediation, native, custom rendering) and tells its delegate once, on the
// main thread, always after the start call has returned. A response that arrives whole
// with a status outside 2xx fails as its status says, never becomes an ad; header values
// that do not read (malformed JSON, a negative, huge or non-numeric refresh rate, an
// unknown orientation) are skipped with a log line and change nothing.
//
// Every fetch ends: one that has not answered within kFetchDeadline fails as timed out,
// however its answer trickles in, and the answer to an ad URL is read up to
// kMaximumAdBodySize only. Main thread only.
#pragma once

#include "ads/base/ZADDeadline.h"
#include "ads/core/ZADURLConnectionDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/NSHTTPHeaderFields.h"
#include "platform/foundation/PlistValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class NSError;
class NSURL;
class NSURLRequest;
class NSURLResponse;
class ZADAd;
class ZADAdFetcherDelegate;
class ZADRequest;
class ZADTiming;
class ZADURLConnection;

class ZADAdFetcher : public NSObject, public ZADURLConnectionDelegate {
    NS_OBJECT(ZADAdFetcher)
public:
    // The hosts that get the signed-in token, as the server's constants list them.
    static constexpr const char* kWhitelistedDomainsKey =
        "/zivido/ads/whitelisted_ad_request_domains";
    static constexpr const char* kContentURLEnabledKey = "/zivido/ads/content_url_enabled";
    static constexpr const char* kRenderInBrowserKey = "/zivido/ads/render_in_browser";
    static constexpr const char* kUseHTTPSKey = "/zivido/ads/use_https";
    // A refresh rate above a day is no refresh the server means.
    static constexpr double kLongestRefreshRate = 86400;
    static constexpr const char* kRejectedParametersMessage =
        "Server rejected ad parameters. Typically this is because the ad unit ID is incorrect.";
    // How long a fetch may take in all, from its start to its answer, in seconds. The URL
    // loader gives up only after a minute of silence, so an answer that brings a byte now
    // and then would otherwise never end. An ad server answers within a second or two;
    // this leaves room for a slow mobile link (some 300 kbit/s) to bring the largest
    // answer read, and a user has long left the screen by then.
    static constexpr double kFetchDeadline = 30;
    // The largest answer to an ad URL that is read, in bytes: the ad's HTML document
    // alone (the web view loads its pictures and scripts itself), which for real creatives
    // stays within a few hundred kilobytes even with pictures written into it. A larger
    // one fails when its announced length says so, else as soon as its body passes this,
    // and is never read whole.
    static constexpr size_t kMaximumAdBodySize = size_t{1} << 20;

    static std::shared_ptr<ZADAdFetcher> init();
    // Stops a load still running.
    ~ZADAdFetcher() override;

    // Fetches the request into a fresh record. Every start answers through the delegate
    // (held weakly) unless it returns false: only a second start does, with the error.
    bool fetchRequestURLDelegateError(const std::shared_ptr<NSURLRequest>& request,
                                      const std::shared_ptr<ZADAdFetcherDelegate>& delegate,
                                      std::shared_ptr<NSError>* error);
    // Fetches the record's ad URL when it has no HTML yet; otherwise (or with neither)
    // fetches nothing and only reads the given headers.
    bool fetchRemainingContentForAdHeadersDelegateError(
        const std::shared_ptr<ZADAd>& ad, const std::optional<PlistValue::Dictionary>& headers,
        const std::shared_ptr<ZADAdFetcherDelegate>& delegate, std::shared_ptr<NSError>* error);
    // The common start: a null request fetches nothing.
    bool fetchRequestURLDelegateResponseHeadersResponseAdError(
        const std::shared_ptr<NSURLRequest>& request,
        const std::shared_ptr<ZADAdFetcherDelegate>& delegate,
        const std::optional<PlistValue::Dictionary>& headers, const std::shared_ptr<ZADAd>& ad,
        std::shared_ptr<NSError>* error);

    // The stored list, else the ad server's host; read once per process.
    static std::set<std::string> whitelistedDomains();
    // Reads the list again at next use (between tests).
    static void resetForTesting();
    // {"Authorization": "Bearer <token>"} for https to a whitelisted host with a token at
    // hand; nothing otherwise.
    std::optional<NSHTTPHeaderFields> requestHeadersForURL(const std::shared_ptr<NSURL>& url);

    // The delegate hears nothing more and the load stops.
    void cancel();

    // The fetch's span on the engine clock, named "ZADAdFetcher (<address>)": from the start
    // call to the moment the delegate is told, success or failure, or to the start's end when
    // the connection would not start (a cancelled fetch stays open).
    const std::shared_ptr<ZADTiming>& timer() const { return timer_; }
    // The one load this fetcher makes.
    const std::shared_ptr<ZADURLConnection>& adConnection() const { return adConnection_; }

    // Attached to the errors made here.
    const std::shared_ptr<ZADRequest>& request() const { return request_; }
    void setRequest(std::shared_ptr<ZADRequest> request) { request_ = std::move(request); }

    // Applies one set of response headers to the record and the settings (names in any
    // case); a set that classifies as a failure fails the fetch. A header listing URLs may
    // be an array of texts (the values of a header the response repeated).
    void processHTTPHeaders(const PlistValue::Dictionary& headers);
    // The response type for lowercased headers; a mediation answer that is not JSON is type
    // 0 with a server error.
    uint64_t adResponseTypeFromHeadersRequestError(const PlistValue::Dictionary& headers,
                                                   std::shared_ptr<NSError>* error) const;
    // URLs of text split at white space; pieces that are no URL are skipped.
    static std::vector<std::shared_ptr<NSURL>>
    ZADURLsFromWhitespaceSeparatedString(const std::string& text);

private:
    ZADAdFetcher() = default;

    // The connection's questions and reports; a mediation answer may come from, and go
    // into, its memory cache.
    std::shared_ptr<NSError>
    connectionShouldRedirectToURL(ZADURLConnection& connection,
                                  const std::shared_ptr<NSURL>& url) override;
    void connectionLoadDidReceiveRedirectResponse(
        ZADURLConnection& connection, const std::shared_ptr<NSURLResponse>& response) override;
    bool
    connectionLoadShouldUseCachedResponse(ZADURLConnection& connection,
                                          const std::shared_ptr<NSURLResponse>& response) override;
    void
    connectionLoadDidReceiveCachedResponse(ZADURLConnection& connection,
                                           const std::shared_ptr<NSURLResponse>& response) override;
    void connectionLoadDidFinishBaseURL(ZADURLConnection& connection,
                                        const std::optional<std::string>& body,
                                        const std::shared_ptr<NSURL>& baseURL) override;
    void connectionLoadDidFailHTTPStatusCode(ZADURLConnection& connection,
                                             const std::shared_ptr<NSError>& error,
                                             long statusCode) override;

    // Reads the headers of an HTTP response; the status of the one the body belongs to
    // (not a redirect's) is kept.
    void processResponse(const std::shared_ptr<NSURLResponse>& response, bool isFinal);
    // The error for a load that failed with `error` (none for an answer of a status outside
    // 2xx) after an answer of that status (-1: none came).
    void loadDidFailWithErrorHTTPStatusCode(const std::shared_ptr<NSError>& error, long status);
    void fetchDeadlineDidPass();
    void completedURLConnection();
    void resourceFailedToLoadWithErrorResponseCode(const std::shared_ptr<NSError>& error,
                                                   long responseCode);
    void markFetchStart();
    void markFetchComplete();

    std::shared_ptr<ZADURLConnection> adConnection_;
    std::shared_ptr<ZADTiming> timer_;
    ZADDeadline deadline_;
    // The status of the answer the body belongs to; none before one came.
    std::optional<long> responseStatus_;
    std::shared_ptr<ZADAd> ad_;
    std::shared_ptr<ZADRequest> request_;
    std::weak_ptr<ZADAdFetcherDelegate> delegate_;
    std::optional<std::string> signedInAdsToken_;
    bool hasStartedFetch_ = false;
    bool hasNotifiedDelegate_ = false;
    bool adConnectionHasCompleted_ = false;
    // A failure is on its way to the delegate.
    bool isFailing_ = false;
};
