// The statistics a load carries: the application's statistics as the load's ask took them,
// the ads' statistics the ask took from the application (sent with the request once an ad
// arrives, given back when the load fails, the slot asks again or goes), and the moments
// of the fetch in the loading ad's own statistics. Main thread.
#pragma once

#include "platform/foundation/PlistValue.h"

#include <memory>
#include <set>
#include <string>

class ZADAd;
class ZADStatisticDictionary;

class ZADSlotLoadStatistics {
public:
    using AdStatistics = std::set<std::shared_ptr<ZADStatisticDictionary>>;

    // A new ask: the application's statistics for it.
    void willRequestAdURL();
    // The ads' statistics for the request's parameters, taken from the application; those an
    // earlier ask took and did not send go back first, so that none is lost.
    PlistValue::Array takePendingAdStatistics();
    // The statistics went with the request.
    void adStatisticsWereSent() { pendingAdStatistics_.clear(); }
    void returnPendingAdStatistics();
    // Which request the ad answers and when its fetch began (the ad may be null).
    void willFetchAd(const std::shared_ptr<ZADAd>& ad, const std::string& adUnitID) const;
    // When the answer came; the server's buffering counts start again.
    void didFetchAd(const std::shared_ptr<ZADAd>& ad) const;

    const PlistValue::Dictionary& applicationStatistics() const { return applicationStatistics_; }
    const AdStatistics& pendingAdStatistics() const { return pendingAdStatistics_; }

private:
    PlistValue::Dictionary applicationStatistics_;
    AdStatistics pendingAdStatistics_;
};
