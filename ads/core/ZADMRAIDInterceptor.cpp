/*
 * Keeps the interceptor's class-wide state in one function-local static guarded by a single mutex,
 * and builds the URL protocol on top of it. The URL loading system first calls canInitWithRequest,
 * which checks the allow flag, the load counter and the ad-URL stash, then the URL's last path
 * component and its referer. A claimed request gets an instance whose script path is picked from
 * the kind of the referring page. startLoading fetches that script through the shared session and
 * relays the outcome to the client. The path setters rebuild the excluded-URL set only once all
 * three paths are known, and a process reset clears the state and unregisters the class.
 */
#include "ads/core/ZADMRAIDInterceptor.h"

#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADAdURLStash.h"
#include "ads/core/ZADCoreResetStage.h"
#include "ads/core/ZADSlotAdView.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSURLResponse.h"
#include "platform/foundation/NSURLSession.h"
#include "platform/uikit/UIView.h"

#include <mutex>

namespace {
// Compared exactly, case and all, with the text after the last '/' of a request URL's path.
constexpr const char* kMRAIDScriptName = "mraid.js";
// ZADAdServer::URLForPath turns this into a full URL in resetToDefaultPaths, and each default
// script name is appended straight after its trailing slash.
constexpr const char* kDefaultFolder = "/zmads/static/mad/sdk/native/mraid/v2/";
// The Cocoa error domain's code for a request no script could be chosen for.
constexpr long kNoScriptErrorCode = -1000;
// Our scripts are a few kilobytes; a server that answers more is not serving one.
constexpr size_t kMaximumScriptSize = size_t{1} << 20;
// What the web engine offers for a page's script over http. A server that makes each answer
// afresh spends tens of milliseconds on a few kilobytes at the strongest encodings, and the
// page waits for its MRAID all that time.
constexpr const char* kScriptEncodings = "gzip, deflate";

// Every field is read and written only under `lock`. `initialized` makes initialize run its steps
// once, `allowed` and `canInitCount` gate claiming, and `implementationPaths` holds the three
// script URLs as whole strings so that a lookup by absoluteString matches them exactly.
struct InterceptorState {
    std::mutex lock;
    bool initialized = false;
    bool allowed = false;
    int64_t canInitCount = 0;
    std::optional<std::string> bannerPath;
    std::optional<std::string> interstitialPath;
    std::optional<std::string> expandedBannerPath;
    std::set<std::string> implementationPaths;
};

// As a function-local static it is built on first use, whatever order static initialisation takes
// across files.
InterceptorState& interceptorState() {
    static InterceptorState shared;
    return shared;
}

// Under the lock: a setter stores a changed path and rebuilds the set once all three are
// known.
void storePath(std::optional<std::string> InterceptorState::*member,
               std::optional<std::string> path) {
    auto& state = interceptorState();
    std::lock_guard hold(state.lock);
    // Storing a value equal to the current one returns here and leaves the set untouched.
    if (state.*member == path) {
        return;
    }
    state.*member = std::move(path);
    // While any path is unknown the earlier set is kept. For example, after the banner path is set
    // to nothing, the old banner URL stays excluded.
    if (state.bannerPath && state.interstitialPath && state.expandedBannerPath) {
        state.implementationPaths = {*state.bannerPath, *state.interstitialPath,
                                     *state.expandedBannerPath};
    }
}

// Returns a copy taken under the lock, so later setter calls do not change what the caller holds.
std::optional<std::string> readPath(std::optional<std::string> InterceptorState::*member) {
    auto& state = interceptorState();
    std::lock_guard hold(state.lock);
    return state.*member;
}

// Takes the text after the path's last '/', or the whole path when there is none. For example,
// "/a/b/mraid.js" gives "mraid.js" and "/" gives an empty string.
std::string lastPathComponentOf(const NSURL& URL) {
    const std::string path = URL.path();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// The flag is flipped under the lock, but the defaults, the registration and allow run after the
// lock is released. storePath and allow take the same non-recursive std::mutex, so calling them
// while holding it would deadlock.
void ZADMRAIDInterceptor::initialize() {
    {
        auto& state = interceptorState();
        std::lock_guard hold(state.lock);
        // std::exchange returns the old value, so only the first caller ever goes past this point.
        if (std::exchange(state.initialized, true)) {
            return;
        }
    }
    // The paths are set before the class is registered and interception allowed, so the first
    // request claimed already has scripts to choose from.
    resetToDefaultPaths();
    NSURLProtocol::registerClass<ZADMRAIDInterceptor>();
    allow();
}

void ZADMRAIDInterceptor::allow() {
    std::lock_guard hold(interceptorState().lock);
    interceptorState().allowed = true;
}

void ZADMRAIDInterceptor::disallow() {
    std::lock_guard hold(interceptorState().lock);
    interceptorState().allowed = false;
}

bool ZADMRAIDInterceptor::isAllowed() {
    std::lock_guard hold(interceptorState().lock);
    return interceptorState().allowed;
}

// Each ad load that wants interception adds one, normally through a ZADMRAIDInterceptionHold.
void ZADMRAIDInterceptor::enableCanInitWithRequest() {
    std::lock_guard hold(interceptorState().lock);
    ++interceptorState().canInitCount;
}

void ZADMRAIDInterceptor::disableCanInitWithRequest() {
    std::lock_guard hold(interceptorState().lock);
    // A stray end never switches interception off for loads still under way later.
    if (interceptorState().canInitCount > 0) {
        --interceptorState().canInitCount;
    }
}

// Drops every outstanding count at once. Holds taken earlier still lower the counter later, and
// the floor at 0 absorbs those ends.
void ZADMRAIDInterceptor::resetCanInitWithRequestCounter() {
    std::lock_guard hold(interceptorState().lock);
    interceptorState().canInitCount = 0;
}

int64_t ZADMRAIDInterceptor::canInitWithRequestCount() {
    std::lock_guard hold(interceptorState().lock);
    return interceptorState().canInitCount;
}

// The cheap flag and counter checks come first, so a disallowed or idle interceptor never queries
// the stash.
bool ZADMRAIDInterceptor::canInitWithRequestIsEnabled() {
    {
        std::lock_guard hold(interceptorState().lock);
        if (!interceptorState().allowed || interceptorState().canInitCount == 0) {
            return false;
        }
    }
    // The stash has its own lock; it is not taken under this one.
    return ZADAdURLStash::hasStashedURLs();
}

void ZADMRAIDInterceptor::setBannerImplementationPath(std::optional<std::string> path) {
    storePath(&InterceptorState::bannerPath, std::move(path));
}

void ZADMRAIDInterceptor::setInterstitialImplementationPath(std::optional<std::string> path) {
    storePath(&InterceptorState::interstitialPath, std::move(path));
}

void ZADMRAIDInterceptor::setExpandedBannerImplementationPath(std::optional<std::string> path) {
    storePath(&InterceptorState::expandedBannerPath, std::move(path));
}

std::optional<std::string> ZADMRAIDInterceptor::bannerImplementationPath() {
    return readPath(&InterceptorState::bannerPath);
}

std::optional<std::string> ZADMRAIDInterceptor::interstitialImplementationPath() {
    return readPath(&InterceptorState::interstitialPath);
}

std::optional<std::string> ZADMRAIDInterceptor::expandedBannerImplementationPath() {
    return readPath(&InterceptorState::expandedBannerPath);
}

// Each setter stores its own path, and the excluded set is rebuilt by the last of the three once
// all are known.
void ZADMRAIDInterceptor::resetToDefaultPaths() {
    const std::string folder = ZADAdServer::URLForPath(kDefaultFolder);
    setBannerImplementationPath(folder + "mraid_app_banner.js");
    setExpandedBannerImplementationPath(folder + "mraid_app_expanded_banner.js");
    setInterstitialImplementationPath(folder + "mraid_app_interstitial.js");
}

// Compares the whole absoluteString. The same script reached with a different query, scheme or
// host is therefore not recognised as one of the three.
bool ZADMRAIDInterceptor::urlIsAnImplementationPath(const NSURL& URL) {
    std::lock_guard hold(interceptorState().lock);
    return interceptorState().implementationPaths.count(URL.absoluteString()) > 0;
}

// Reads the header under the name "referer". An absent or empty value gives null rather than an
// attempt to parse it.
std::shared_ptr<NSURL> ZADMRAIDInterceptor::refererURLFromRequest(const NSURLRequest& request) {
    const auto referer = request.valueForHTTPHeaderField("referer");
    return referer && !referer->empty() ? NSURL::URLWithString(*referer) : nullptr;
}

// Excluding the three scripts' own URLs keeps a configured script path whose name is mraid.js from
// being claimed again when startLoading fetches it.
bool ZADMRAIDInterceptor::shouldRedirectForMRAID(const NSURLRequest& request) {
    const auto& URL = request.URL();
    if (!URL || urlIsAnImplementationPath(*URL)) {
        return false;
    }
    return lastPathComponentOf(*URL) == kMRAIDScriptName;
}

// Needs a referer that the stash maps to a live view. A mraid.js asked for by any page the stash
// does not know is left to the network.
bool ZADMRAIDInterceptor::canInitWithRequest(const NSURLRequest& request) {
    if (!canInitWithRequestIsEnabled() || !shouldRedirectForMRAID(request)) {
        return false;
    }
    const auto referer = refererURLFromRequest(request);
    return referer && ZADAdURLStash::viewForURL(referer) != nullptr;
}

std::shared_ptr<NSURLProtocol> ZADMRAIDInterceptor::initWithRequestCachedResponseClient(
    const std::shared_ptr<NSURLRequest>& request, const std::shared_ptr<NSURLResponse>&,
    const std::shared_ptr<NSURLProtocolClient>& client) {
    // Built with new because the inherited constructor is private, which std::make_shared cannot
    // reach. The script path starts empty.
    auto protocol = std::shared_ptr<ZADMRAIDInterceptor>(new ZADMRAIDInterceptor(request, client));
    const auto referer = request ? refererURLFromRequest(*request) : nullptr;
    // Without a referer the path stays empty, and startLoading then fails the request with the
    // no-script error.
    if (!referer) {
        return protocol;
    }
    // The slot's own page takes its kind's script; any other ad page (an expanded or
    // ad-app screen's), or a view that has gone, the expanded banner's.
    const auto view = ZADAdURLStash::viewForURL(referer);
    const auto* adView = dynamic_cast<const ZADSlotAdView*>(view.get());
    switch (adView ? adView->MRAIDScriptForPage() : ZADSlotAdView::MRAIDScript::ExpandedBanner) {
    case ZADSlotAdView::MRAIDScript::Banner:
        // The path is copied now rather than at start, so constants that change later do not alter
        // a request already claimed.
        protocol->mraidLocationToLoad_ = bannerImplementationPath();
        break;
    case ZADSlotAdView::MRAIDScript::Interstitial:
        protocol->mraidLocationToLoad_ = interstitialImplementationPath();
        break;
    case ZADSlotAdView::MRAIDScript::ExpandedBanner:
        protocol->mraidLocationToLoad_ = expandedBannerImplementationPath();
        break;
    }
    return protocol;
}

// Gives the client exactly one outcome: either a failure, or a response followed by the data and
// then the finish.
void ZADMRAIDInterceptor::startLoading() {
    const auto scriptURL =
        mraidLocationToLoad_ ? NSURL::URLWithString(*mraidLocationToLoad_) : nullptr;
    // With no path chosen (no referer, or an unknown path for that kind) the URL is null and the
    // page's request fails at once.
    if (!scriptURL) {
        client()->URLProtocolDidFailWithError(
            *this, makeError(NSCocoaErrorDomain, kNoScriptErrorCode, "no MRAID script chosen"));
        return;
    }
    // The script's own URL is an implementation path, never claimed again. Read on the
    // session's thread; the page waits for it, the loading thread does not.
    auto request = NSMutableURLRequest::requestWithURL(scriptURL);
    request->setMaximumBodySize(kMaximumScriptSize);
    // The value comes first and the header name second, as in the Foundation method this mirrors.
    request->setValueForHTTPHeaderField(std::string(kScriptEncodings), "Accept-Encoding");
    // A strong pointer to this instance travels with the completion handler, so the protocol
    // object stays alive until the read ends even if the loading system lets go of it.
    auto self = std::static_pointer_cast<ZADMRAIDInterceptor>(shared_from_this());
    NSURLSession::sharedSession()
        ->dataTaskWithRequestCompletionHandler(
            request,
            [self, scriptURL](std::optional<std::vector<uint8_t>> data,
                              std::shared_ptr<NSURLResponse> response,
                              std::shared_ptr<NSError> error) {
                // Null for a response that is not HTTP, which then skips the status test.
                const auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
                // A transport error is kept as it is. When there is none, missing data or a status
                // outside 200–299 (for example 404, or a 304) becomes a bad-server-response error
                // naming the script's URL and host.
                if (!error &&
                    (!data || (http && (http->statusCode() < 200 || http->statusCode() > 299)))) {
                    error = NSURLErrorWithCode(NSURLErrorBadServerResponse,
                                               scriptURL->absoluteString(), scriptURL->host());
                }
                // A failed read fails the page's request: an empty script would leave the
                // creative waiting on an MRAID that never comes.
                if (error) {
                    self->client()->URLProtocolDidFailWithError(*self, error);
                    return;
                }
                // The content length is the byte count actually received, for example 4096 for a 4
                // KiB body, and the MIME type is fixed whatever the server sent.
                auto answer =
                    NSURLResponse::initWithURLMIMETypeExpectedContentLengthTextEncodingName(
                        scriptURL, "application/javascript", static_cast<long long>(data->size()),
                        "");
                // The client must get the response before the data and the finish, in that order.
                // Cache storage is allowed for this answer.
                self->client()->URLProtocolDidReceiveResponseCacheStoragePolicy(
                    *self, answer, NSURLCacheStoragePolicy::Allowed);
                self->client()->URLProtocolDidLoadData(*self, *data);
                self->client()->URLProtocolDidFinishLoading(*self);
            })
        ->resume();
}

// No task handle is kept, so a stopped load's read still runs to its end.
void ZADMRAIDInterceptor::stopLoading() {}

// Puts every field back to its starting value, so the next initialize runs its full course again,
// and unregisters the class outside the lock.
void ZADMRAIDInterceptor::resetForTesting() {
    {
        std::lock_guard hold(interceptorState().lock);
        auto& state = interceptorState();
        state.initialized = false;
        state.allowed = false;
        state.canInitCount = 0;
        state.bannerPath.reset();
        state.interstitialPath.reset();
        state.expandedBannerPath.reset();
        state.implementationPaths.clear();
    }
    NSURLProtocol::unregisterClass(staticClassName());
}

namespace {
// Registered during static initialisation so that the core reset stage clears this state.
const ProcessResets::Registration kZADMRAIDInterceptorReset(kZADCoreResetStage,
                                                            &ZADMRAIDInterceptor::resetForTesting);
} // namespace
