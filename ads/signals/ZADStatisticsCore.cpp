#include "ads/signals/ZADStatisticsCore.h"

#include "platform/base/Check.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/WeakAction.h"

ZADStatisticsCore::ZADStatisticsCore()
    : lockQueue_(dispatch_queue_create("com.zivido.vazer.statistics", DISPATCH_QUEUE_SERIAL)) {}

std::shared_ptr<ZADStatisticsCore> ZADStatisticsCore::init() {
    auto core = make<ZADStatisticsCore>();
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        core, weakAction(core, &ZADStatisticsCore::applicationWillTerminate),
        UIApplicationWillTerminateNotification, nullptr);
    return core;
}

void ZADStatisticsCore::setIdentifier(const std::string& identifier) {
    std::optional<std::string> key;
    if (!identifier.empty()) {
        key = "zivido_stats_" + identifier;
    }
    dispatch_async(lockQueue_, [self = self<ZADStatisticsCore>(), key = std::move(key)] {
        if (key == self->userDefaultsKey_) {
            return;
        }
        // What changed under the old key is written there, not under the new one.
        self->writeScheduledChanges();
        self->userDefaultsKey_ = key;
        if (!key) {
            return;
        }
        const PlistValue stored = NSUserDefaults::standardUserDefaults()->objectForKey(*key);
        if (stored.isNull()) {
            return;
        }
        const auto* record = stored.dictionary();
        bool damaged = record == nullptr;
        if (record) {
            for (const auto& [name, value] : *record) {
                if (!value.array()) {
                    damaged = true;
                    continue;
                }
                self->statistics_[name] = *value.array();
            }
        }
        if (damaged) {
            NSLog("Ignoring what is not a list of statistics under %@", *key);
            self->scheduleWrite();
        }
    });
}

PlistValue::Dictionary ZADStatisticsCore::statistics() const {
    PlistValue::Dictionary copy;
    dispatch_sync(lockQueue_, [&] { copy = record(); });
    return copy;
}

PlistValue ZADStatisticsCore::arrayForKey(const std::string& key) const {
    PlistValue value;
    dispatch_sync(lockQueue_, [&] {
        if (auto found = statistics_.find(key); found != statistics_.end()) {
            value = PlistValue(found->second);
        }
    });
    return value;
}

void ZADStatisticsCore::appendStringToArrayForKey(const std::string& text, const std::string& key) {
    append(PlistValue(text), key);
}

void ZADStatisticsCore::appendDictionaryToArrayForKey(const PlistValue::Dictionary& entry,
                                                      const std::string& key) {
    append(PlistValue(entry), key);
}

void ZADStatisticsCore::append(PlistValue value, const std::string& key) {
    dispatch_async(lockQueue_,
                   [self = self<ZADStatisticsCore>(), value = std::move(value), key]() mutable {
                       self->statistics_[key].push_back(std::move(value));
                       self->scheduleWrite();
                   });
}

void ZADStatisticsCore::removeObjectForKey(const std::string& key) {
    dispatch_async(lockQueue_, [self = self<ZADStatisticsCore>(), key] {
        self->statistics_.erase(key);
        self->scheduleWrite();
    });
}

void ZADStatisticsCore::scheduleWrite() {
    DCHECK_ON_QUEUE(lockQueue_);
    if (!userDefaultsKey_ || writeScheduled_) {
        return;
    }
    writeScheduled_ = true;
    // The write holds the core: a change made just before its owner goes is still written.
    dispatch_after(kWriteDelay, lockQueue_,
                   [self = self<ZADStatisticsCore>()] { self->writeScheduledChanges(); });
}

bool ZADStatisticsCore::putScheduledWriteInDefaults() {
    DCHECK_ON_QUEUE(lockQueue_);
    if (!writeScheduled_) {
        return false;
    }
    writeScheduled_ = false;
    NSUserDefaults::standardUserDefaults()->setObjectForKey(PlistValue(record()),
                                                            *userDefaultsKey_);
    return true;
}

void ZADStatisticsCore::writeScheduledChanges() {
    // The write to disk leaves the queue: readers waiting on it must not wait for the disk.
    if (putScheduledWriteInDefaults()) {
        NSUserDefaults::standardUserDefaults()->synchronizeInBackground();
    }
}

PlistValue::Dictionary ZADStatisticsCore::record() const {
    DCHECK_ON_QUEUE(lockQueue_);
    PlistValue::Dictionary lists;
    for (const auto& [name, list] : statistics_) {
        lists.emplace(name, PlistValue(list));
    }
    return lists;
}

void ZADStatisticsCore::applicationWillTerminate() {
    // Scheduled writes would wait for timers that no longer fire once the run loop stops.
    dispatch_sync(lockQueue_, [this] { putScheduledWriteInDefaults(); });
    // Written by the pool, whose end bounds the wait for it and names the file it left: on
    // the main thread, a file system that stops answering would hold the end with no bound.
    NSUserDefaults::standardUserDefaults()->synchronizeInBackground();
}
