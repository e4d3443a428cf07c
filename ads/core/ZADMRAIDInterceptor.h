// The URL protocol that answers an ad page's request for "mraid.js" with the engine's own
// MRAID script, chosen by the kind of ad whose page asked: the banner's, the interstitial's,
// or the expanded banner's for every other ad page (expanded and ad-app screens). A request
// is claimed only while interception is allowed, some ad load is under way (the counter)
// and the page that asked is a stashed ad page (ZADAdURLStash), and never for one of the
// three scripts' own URLs. A claimed request is answered with the script read from its URL
// on the ad server (offering the encodings the web engine offers over http, gzip and
// deflate); a read that fails fails the page's request.
//
// The counter counts the loads that want interception; each caller takes at most one count
// per load and gives it back once (ZADMRAIDInterceptionHold), and it never goes below 0.
// Class state: any thread, under one lock (the stash is asked outside it).
#pragma once

#include "platform/foundation/NSURLProtocol.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

class ZADMRAIDInterceptor : public NSURLProtocol {
    NS_OBJECT(ZADMRAIDInterceptor)
public:
    // Once per process: the default script paths, the class registered with the URL
    // loading system, interception allowed.
    static void initialize();

    static void allow();
    static void disallow();
    static bool isAllowed();
    // Raises or lowers the counter by one; lowering stops at 0.
    static void enableCanInitWithRequest();
    static void disableCanInitWithRequest();
    static void resetCanInitWithRequestCounter();
    static int64_t canInitWithRequestCount();
    // Whether a request may be taken at all: allowed, the counter above 0, and some ad
    // page registered in the ad-URL stash.
    static bool canInitWithRequestIsEnabled();

    // Where the server keeps the MRAID script of each kind of ad (nothing: unknown). The
    // set of the three, which is never claimed, is rebuilt only when all three are known.
    static void setBannerImplementationPath(std::optional<std::string> path);
    static void setInterstitialImplementationPath(std::optional<std::string> path);
    static void setExpandedBannerImplementationPath(std::optional<std::string> path);
    static std::optional<std::string> bannerImplementationPath();
    static std::optional<std::string> interstitialImplementationPath();
    static std::optional<std::string> expandedBannerImplementationPath();
    // The three scripts on the engine's ad server ("mraid_app_banner.js" ...).
    static void resetToDefaultPaths();
    static bool urlIsAnImplementationPath(const NSURL& URL);

    // The request's "referer" as a URL; null when missing or empty.
    static std::shared_ptr<NSURL> refererURLFromRequest(const NSURLRequest& request);
    // Whether the URL's last path component is exactly "mraid.js" and the URL is none of
    // the scripts' own.
    static bool shouldRedirectForMRAID(const NSURLRequest& request);

    // The URL protocol.
    static bool canInitWithRequest(const NSURLRequest& request);
    static std::shared_ptr<NSURLProtocol>
    initWithRequestCachedResponseClient(const std::shared_ptr<NSURLRequest>& request,
                                        const std::shared_ptr<NSURLResponse>& cachedResponse,
                                        const std::shared_ptr<NSURLProtocolClient>& client);
    static std::set<std::string> claimedLastPathComponents() { return {"mraid.js"}; }
    void startLoading() override;
    void stopLoading() override;

    // The script chosen for the request; nothing when none could be.
    const std::optional<std::string>& mraidLocationToLoad() const { return mraidLocationToLoad_; }

    static void resetForTesting();

private:
    using NSURLProtocol::NSURLProtocol;

    std::optional<std::string> mraidLocationToLoad_;
};
