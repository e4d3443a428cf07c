// The preloaded interstitials of one request key: up to "max_pool_depth" entries (2 by
// default), loaded one at a time, each thrown away and replaced after "time_limit_sec"
// seconds (1200 by default; 0 or less keeps them). Taking an entry starts loading the next.
// The server's depth and time limit are held to bounds (kMaximumPoolDepth, between
// kMinimumTimeLimit and kMaximumTimeLimit), with a log line.
// Any thread: the entries and the request live on the pool's own serial queue; entries are
// made on the main thread.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>
#include <string>
#include <vector>

class DispatchQueue;
class ZADInterstitialCacheEntry;
class ZADRequest;

class ZADInterstitialPool : public NSObject {
    NS_OBJECT(ZADInterstitialPool)
public:
    static constexpr const char* kMaxPoolDepthKey =
        "/zivido/ads/zads:interstitial_ad_pool:max_pool_depth";
    static constexpr const char* kTimeLimitKey =
        "/zivido/ads/zads:interstitial_ad_pool:time_limit_sec";
    static constexpr long kDefaultMaxPoolDepth = 2;
    static constexpr double kDefaultTimeLimit = 1200;
    // What the server may set: every entry is a loaded web page, and an entry replaced
    // sooner than a minute would keep the pool loading without end.
    static constexpr long kMaximumPoolDepth = 5;
    static constexpr double kMinimumTimeLimit = 60;
    static constexpr double kMaximumTimeLimit = 24 * 3600;

    // Starts filling at once.
    static std::shared_ptr<ZADInterstitialPool>
    initWithRequestAdUnitID(const std::shared_ptr<ZADRequest>& request, std::string adUnitID);

    std::shared_ptr<ZADRequest> request() const;
    // Entries made from now on load a copy of this request.
    void setRequest(const std::shared_ptr<ZADRequest>& request);
    const std::string& adUnitID() const { return adUnitID_; }
    // The oldest entry, taken out of the pool (which then loads another), or null.
    std::shared_ptr<ZADInterstitialCacheEntry> nextEntry();
    // The entries waiting, loaded or not, oldest first.
    std::vector<std::shared_ptr<ZADInterstitialCacheEntry>> entries() const;

private:
    explicit ZADInterstitialPool(std::string adUnitID);

    void fillQueue();
    void addCacheEntryWithTimeoutMaxCount(double timeout, size_t maxCount);
    void scheduleTimeoutCacheEntry(double timeout,
                                   const std::shared_ptr<ZADInterstitialCacheEntry>& entry);

    std::vector<std::shared_ptr<ZADInterstitialCacheEntry>> entries_;
    std::shared_ptr<ZADRequest> request_;
    const std::shared_ptr<DispatchQueue> lockQueue_;
    const std::string adUnitID_;
};
