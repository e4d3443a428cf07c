/*
 * Starts one ZADClickTracker per tracking URL and keeps it in `trackers_` until its chain ends.
 * The collection is the delegate of each tracker it starts, and either outcome schedules a cleanup
 * on the main queue that drops every tracker whose chain has ended. The shared instance lives in a
 * resettable singleton, which the process resets clear at the signals stage.
 */
#include "ads/signals/ZADClickTrackerCollection.h"

#include "ads/signals/ZADClickTracker.h"
#include "ads/signals/ZADSignalsResetStage.h"
#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSURL.h"

#include <iterator>

namespace {
ResettableSingleton<ZADClickTrackerCollection>& sharedCollection() {
    static ResettableSingleton<ZADClickTrackerCollection> collection;
    return collection;
}
} // namespace

std::shared_ptr<ZADClickTrackerCollection> ZADClickTrackerCollection::sharedInstance() {
    return sharedCollection().instance([] { return make<ZADClickTrackerCollection>(); });
}

void ZADClickTrackerCollection::resetForTesting() {
    sharedCollection().reset();
}

namespace {
const ProcessResets::Registration
    kZADClickTrackerCollectionReset(kZADSignalsResetStage,
                                    &ZADClickTrackerCollection::resetForTesting);
} // namespace

ZADClickTrackerCollection::~ZADClickTrackerCollection() {
    // Trackers still running stop their downloads and end their background tasks.
    for (const auto& tracker : trackers_) {
        tracker->reset();
    }
}

void ZADClickTrackerCollection::trackURLsCacheEnabled(const std::vector<URLOrText>& URLs,
                                                      bool cacheEnabled) {
    for (const auto& element : URLs) {
        std::shared_ptr<NSURL> URL;
        if (const auto* given = std::get_if<std::shared_ptr<NSURL>>(&element)) {
            URL = *given;
        } else if (const auto* text = std::get<PlistValue>(element).string()) {
            URL = NSURL::URLWithString(*text);
        }
        // A null URL, a value that is not text, or text that URLWithString rejects gives no URL
        // and is skipped.
        if (URL) {
            trackURLCacheEnabled(URL, cacheEnabled);
        }
    }
}

void ZADClickTrackerCollection::trackURLCacheEnabled(const std::shared_ptr<NSURL>& URL,
                                                     bool cacheEnabled) {
    auto tracker = ZADClickTracker::init();
    tracker->setDelegate(
        std::static_pointer_cast<ZADClickTrackerDelegate>(self<ZADClickTrackerCollection>()));
    tracker->setCacheEnabled(cacheEnabled);
    // Even if the tracker reports before this returns, the cleanup it schedules runs later, after
    // the insert below, so the tracker is still removed.
    tracker->trackURL(URL);
    trackers_.insert(std::move(tracker));
}

void ZADClickTrackerCollection::trackerDidRedirect(ZADClickTracker&,
                                                   const std::shared_ptr<NSURL>&) {
    scheduleCleanup();
}

void ZADClickTrackerCollection::trackerDidFailWithError(ZADClickTracker&,
                                                        const std::shared_ptr<NSError>&) {
    scheduleCleanup();
}

void ZADClickTrackerCollection::scheduleCleanup() {
    std::weak_ptr<ZADClickTrackerCollection> weak = self<ZADClickTrackerCollection>();
    // Deferred to a later turn of the main queue, so a tracker leaves the set only after its own
    // callback has returned.
    dispatch_async(dispatch_get_main_queue(), [weak] {
        if (auto collection = weak.lock()) {
            collection->cleanupTrackers();
        }
    });
}

void ZADClickTrackerCollection::cleanupTrackers() {
    for (auto it = trackers_.begin(); it != trackers_.end();) {
        if ((*it)->hasTracked()) {
            (*it)->setDelegate({});
            it = trackers_.erase(it);
        } else {
            it = std::next(it);
        }
    }
}
