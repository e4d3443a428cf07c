// Statistics of one owner (a slot) kept across launches in the user defaults under
// "zivido_stats_" + the owner's identifier: lists of texts and of text dictionaries.
// Without an identifier (or with an empty one) they stay in memory. Any thread: all
// access runs on the core's serial queue, writes queued and reads waiting. A change is made
// in place, and a burst of changes shares one write: the first schedules the record's write
// kWriteDelay later, and that write carries every change made until it runs (a waterfall of
// a thousand attempts writes its record once, not a thousand times over). Changing the
// identifier and the end of the process write what is still waiting. A stored record that
// is not a dictionary of lists is ignored, logged and rewritten from what is live.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/PlistValue.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class ZADStatisticsCore : public NSObject {
    NS_OBJECT(ZADStatisticsCore)
public:
    // Seconds from the first change of a burst to the write that carries the burst.
    static constexpr double kWriteDelay = 1;

    static std::shared_ptr<ZADStatisticsCore> init();

    // Loads the record of that identifier into the live values (stored keys win) unless
    // the key is the current one.
    void setIdentifier(const std::string& identifier);
    PlistValue::Dictionary statistics() const;
    // Null when absent.
    PlistValue arrayForKey(const std::string& key) const;
    // Appends to the list under the key (a key holding no list gets a new one) and saves.
    void appendStringToArrayForKey(const std::string& text, const std::string& key);
    void appendDictionaryToArrayForKey(const PlistValue::Dictionary& entry, const std::string& key);
    void removeObjectForKey(const std::string& key);
    // Puts every change queued so far, the scheduled ones too, in the defaults and asks for
    // their write on the pool (the end waits for it, within its bound).
    void applicationWillTerminate();

private:
    ZADStatisticsCore();
    void append(PlistValue value, const std::string& key);
    // On the queue, after a change: schedules the record's write unless one is scheduled.
    void scheduleWrite();
    // On the queue: puts the record in the user defaults when a write is scheduled (which
    // it then is no longer); false when none was.
    bool putScheduledWriteInDefaults();
    // On the queue: the scheduled write, if any, saved in the background.
    void writeScheduledChanges();
    // On the queue: the lists as the user defaults keep them.
    PlistValue::Dictionary record() const;

    dispatch_queue_t lockQueue_;
    // On the queue only.
    std::map<std::string, PlistValue::Array> statistics_;
    std::optional<std::string> userDefaultsKey_;
    bool writeScheduled_ = false;
};
