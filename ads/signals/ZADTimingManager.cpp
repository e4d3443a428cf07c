/*
 * Keeps the owner's timings in a map keyed by category. setIdentifier sets the defaults key and
 * merges in the stored record, and addTiming saves a snapshot of the map. A save copies the map's
 * shared timings onto the saving queue, reads each timing's form there, puts the record in the
 * user defaults and asks for a background synchronize. The destructor and the termination handler
 * both drain the saving queue with an empty synchronous task, which returns only after every save
 * queued before it has run.
 */
#include "ads/signals/ZADTimingManager.h"

#include "ads/signals/ZADTiming.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/WeakAction.h"

ZADTimingManager::ZADTimingManager()
    : savingQueue_(dispatch_queue_create("com.zivido.vazer.timing", DISPATCH_QUEUE_SERIAL)) {}

std::shared_ptr<ZADTimingManager> ZADTimingManager::init() {
    auto manager = make<ZADTimingManager>();
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        manager, weakAction(manager, &ZADTimingManager::applicationWillTerminate),
        UIApplicationWillTerminateNotification, nullptr);
    return manager;
}

ZADTimingManager::~ZADTimingManager() {
    // The queued saves hold what they write, not the manager: waiting for them keeps the
    // record whole when the owner goes just after a change.
    dispatch_sync(savingQueue_, [] {});
}

void ZADTimingManager::setIdentifier(std::string identifier) {
    identifier_ = std::move(identifier);
    // The key is set even for an empty identifier, giving "zivido_timing_", which is then loaded
    // and saved like any other.
    userDefaultsKey_ = "zivido_timing_" + identifier_;
    // This is a merge: live categories missing from the record stay in the map.
    loadPersistentTimings();
}

void ZADTimingManager::loadPersistentTimings() {
    if (!userDefaultsKey_) {
        return;
    }
    const PlistValue stored =
        NSUserDefaults::standardUserDefaults()->objectForKey(*userDefaultsKey_);
    if (stored.isNull()) {
        return;
    }
    const auto* record = stored.dictionary();
    // Nothing is loaded, and the stored value stays until the next save overwrites it.
    if (!record) {
        NSLog("Ignoring the timings under %@: not a dictionary", *userDefaultsKey_);
        return;
    }
    for (const auto& [category, value] : *record) {
        const auto* form = value.dictionary();
        // An entry that is not a dictionary, or a form initWithDictionaryRepresentation rejects,
        // is skipped.
        auto timing = form ? ZADTiming::initWithDictionaryRepresentation(*form) : nullptr;
        if (!timing) {
            NSLog("Ignoring the timing %@ under %@: not a timing", category, *userDefaultsKey_);
            continue;
        }
        // The map key is the record's key, not the timing's own category, so the two can differ if
        // the stored form disagrees.
        timings_[category] = std::move(timing);
    }
}

void ZADTimingManager::savePersistentTimings() {
    if (!userDefaultsKey_) {
        return;
    }
    // The map is copied, so later adds or removals do not reach this save. The timings themselves
    // are shared, so their values are read when the task runs, not when it was queued.
    dispatch_async(savingQueue_, [key = *userDefaultsKey_, timings = timings_] {
        // Each form is read on its timing's queue, after whatever was queued there before.
        PlistValue::Dictionary record;
        for (const auto& [category, timing] : timings) {
            record[category] = PlistValue(timing->dictionaryRepresentation());
        }
        // To disk in the background: an owner going away waits for this, not for the disk.
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setObjectForKey(PlistValue(std::move(record)), key);
        defaults->synchronizeInBackground();
    });
}

void ZADTimingManager::addTiming(const std::shared_ptr<ZADTiming>& timing) {
    if (timing) {
        // A timing whose category is already present replaces the older one.
        timings_[timing->category()] = timing;
    }
    // Runs even for a null timing, so a null add still rewrites the whole current record.
    savePersistentTimings();
}

std::shared_ptr<ZADTiming> ZADTimingManager::addTimingWithCategory(const std::string& category) {
    auto timing = ZADTiming::initWithCategory(category);
    addTiming(timing);
    return timing;
}

std::shared_ptr<ZADTiming> ZADTimingManager::timingForCategory(const std::string& category) const {
    auto found = timings_.find(category);
    return found == timings_.end() ? nullptr : found->second;
}

void ZADTimingManager::removeTiming(const std::shared_ptr<ZADTiming>& timing) {
    if (timing) {
        removeTimingForCategory(timing->category());
    }
}

void ZADTimingManager::removeTimingForCategory(const std::string& category) {
    // Erasing a category that is not present does nothing.
    timings_.erase(category);
}

void ZADTimingManager::removeTimingsForCategories(const std::vector<std::string>& categories) {
    for (const auto& category : categories) {
        removeTimingForCategory(category);
    }
}

void ZADTimingManager::removeAllTimings() {
    timings_.clear();
}

std::vector<std::shared_ptr<ZADTiming>> ZADTimingManager::timings() const {
    std::vector<std::shared_ptr<ZADTiming>> all;
    // Sorted by category, because the map keeps its keys in order.
    for (const auto& [category, timing] : timings_) {
        all.push_back(timing);
    }
    return all;
}

std::vector<std::string> ZADTimingManager::categories() const {
    std::vector<std::string> all;
    for (const auto& [category, timing] : timings_) {
        all.push_back(category);
    }
    return all;
}

void ZADTimingManager::applicationWillTerminate() {
    // This drains the queue the same way the destructor does, so the synchronize below covers
    // every record those saves put in the defaults.
    dispatch_sync(savingQueue_, [] {});
    // By the pool, as every write at the end: its end bounds the wait for it.
    NSUserDefaults::standardUserDefaults()->synchronizeInBackground();
}
