/*
 * Carries one load's statistics. willRequestAdURL stores the application's statistics for the ask.
 * takePendingAdStatistics borrows the ads' statistics from the application, and they must be
 * either cleared as sent or handed back with returnPendingAdStatistics. willFetchAd and didFetchAd
 * stamp the fetch's moments and identifiers into the ad's own statistics.
 */
#include "ads/core/slot/ZADSlotLoadStatistics.h"

#include "ads/base/ZADAbsoluteTime.h"
#include "ads/core/ZADAd.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADStatisticDictionary.h"

void ZADSlotLoadStatistics::willRequestAdURL() {
    // Replaces the previous ask's statistics entirely, so willFetchAd reads only this ask's
    // values.
    applicationStatistics_ =
        ZADApplication::sharedInstance()->nextRequestStatisticsDictionaryForSlot(false);
}

PlistValue::Array ZADSlotLoadStatistics::takePendingAdStatistics() {
    // Taking twice without a send first returns the earlier set to the application and then takes
    // again, so no set is held twice.
    returnPendingAdStatistics();
    pendingAdStatistics_ = ZADApplication::sharedInstance()->pendingAdStatistics();
    PlistValue::Array dictionaries;
    for (const auto& statistics : pendingAdStatistics_) {
        dictionaries.emplace_back(statistics->dictionary());
    }
    return dictionaries;
}

void ZADSlotLoadStatistics::returnPendingAdStatistics() {
    if (!pendingAdStatistics_.empty()) {
        ZADApplication::sharedInstance()->didNotSendAdStatistics(pendingAdStatistics_);
        pendingAdStatistics_.clear();
    }
}

void ZADSlotLoadStatistics::willFetchAd(const std::shared_ptr<ZADAd>& ad,
                                        const std::string& adUnitID) const {
    // A null ad gets no stamps at all.
    if (!ad) {
        return;
    }
    const auto& statistics = ad->statistics();
    const auto now = static_cast<long long>(ZADMonotonicTimeInMilliseconds());
    const auto requested = applicationStatistics_.find("currts");
    // "treq" is the ask's "currts" when the application statistics held one. Otherwise it is the
    // fetch moment, so with no ask "treq" equals "tfetch".
    statistics->setObjectForKeyedSubscript(
        requested != applicationStatistics_.end() ? requested->second : PlistValue(now), "treq");
    statistics->setObjectForKeyedSubscript(PlistValue(now), "tfetch");
    // An empty unit ID leaves "slotid" unset rather than empty.
    if (!adUnitID.empty()) {
        statistics->setObjectForKeyedSubscript(PlistValue(adUnitID), "slotid");
    }
    // "seq_num" is copied only when the ask's statistics carried it.
    if (auto sequence = applicationStatistics_.find("seq_num");
        sequence != applicationStatistics_.end()) {
        statistics->setObjectForKeyedSubscript(sequence->second, "seq_num");
    }
}

void ZADSlotLoadStatistics::didFetchAd(const std::shared_ptr<ZADAd>& ad) const {
    // Only a non-null ad gets "tresponse". The three counters below are zeroed in the
    // application's statistics either way.
    if (ad) {
        ad->statistics()->setObjectForKeyedSubscript(
            PlistValue(static_cast<long long>(ZADMonotonicTimeInMilliseconds())), "tresponse");
    }
    auto statistics = ZADApplication::sharedInstance()->statistics();
    for (const char* key : {"oar", "bas_on", "bas_off"}) {
        statistics->setObjectForKeyedSubscript(PlistValue(0), key);
    }
}
