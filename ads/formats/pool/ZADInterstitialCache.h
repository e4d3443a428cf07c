// The process's interstitial pools, one per request key, at most "max_pools" of them (3 by
// default, never more than kMaximumPools): a key accessed beyond that drops the least
// recently used key's pool. The
// requests accessed in a launch are saved, and the next launch rebuilds their pools, which
// start loading at once. The first request of a key finds nothing but leaves a pool
// behind. Made only when the server turns the pool on; it lives for the process.
// Any thread: the pools, keys and saved requests live on the cache's own serial queue.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DispatchQueue;
class ZADInterstitialCacheEntry;
class ZADInterstitialPool;
class ZADRequest;

class ZADInterstitialCache : public NSObject {
    NS_OBJECT(ZADInterstitialCache)
public:
    static constexpr const char* kEnabledKey = "/zivido/ads/zads:interstitial_ad_pool:enabled";
    static constexpr const char* kMaxPoolsKey = "/zivido/ads/zads:interstitial_ad_pool:max_pools";
    static constexpr const char* kSavedRequestsKey = "/zivido/ads/interstitial_requests_to_preload";
    static constexpr long kDefaultMaxPools = 3;
    // What the server may set (with a log line beyond it): each pool preloads its own pages.
    static constexpr long kMaximumPools = 5;

    // Whether the server turned the pool on (the setting's text read as a boolean).
    static bool enabled();
    // Made once; making it rebuilds the saved requests' pools.
    static std::shared_ptr<ZADInterstitialCache> sharedInstance();
    // The cache when one was made, else null.
    static std::shared_ptr<ZADInterstitialCache> existingInstance();
    static void resetForTesting();

    // A ready (or still loading, or failed) entry of the request's pool, taken out of it,
    // or null. Either way the access is recorded and the key's pool made when missing.
    std::shared_ptr<ZADInterstitialCacheEntry>
    cacheEntryForRequestAdUnitID(const std::shared_ptr<ZADRequest>& request,
                                 const std::optional<std::string>& adUnitID);
    // The pool of a key, or null (a look that does not count as an access).
    std::shared_ptr<ZADInterstitialPool> poolForKey(const PlistValue& key) const;
    // The keys, least recently used first.
    std::vector<PlistValue> recentlyAccessedRequestKeys() const;

private:
    ZADInterstitialCache();

    // On the cache's queue.
    void didAccessKeyRequest(const std::optional<PlistValue>& key,
                             const std::shared_ptr<ZADRequest>& request);
    void loadInterstitialsForSavedRequests();
    std::shared_ptr<ZADInterstitialPool>* findPool(const PlistValue& key);

    // Keys compare by value and are few: kept in lists rather than ordered maps.
    std::vector<std::pair<PlistValue, std::shared_ptr<ZADInterstitialPool>>>
        interstitialPoolsByRequestKey_;
    std::vector<PlistValue> recentlyAccessedRequestKeys_;
    std::vector<std::pair<PlistValue, PlistValue::Dictionary>> observedRequestsByRequestKey_;
    const std::shared_ptr<DispatchQueue> lockQueue_;
};
