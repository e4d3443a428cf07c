/*
 * Sends tracking pings and keeps URLs to retry in user defaults. Each group key listed under
 * kRetryGroupKeysKey holds a dictionary mapping a URL to its retries left. All reads and writes of
 * those defaults, and of the record of URLs in flight, happen on lockQueue_. A ping with a retry
 * stores its retry URL first and removes it on a 2xx answer. start() schedules passes that ping
 * each stored URL not in flight and count it down, then drop it once it reaches zero. Completions
 * reach callers on the queue they name.
 */
#include "ads/signals/ZADPinger.h"

#include "ads/base/ZADScheduler.h"
#include "ads/signals/ZADSignalsResetStage.h"
#include "platform/base/Check.h"
#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLConnection.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/foundation/NSUserDefaults.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Fallbacks for absent settings: at most 10 URLs per group, each tried by 3 passes, with a pass
// every 60 seconds and the first after 3.
constexpr long kDefaultMaximumRetryURLCount = 10;
constexpr long kDefaultURLRetryCount = 3;
constexpr double kDefaultPingInterval = 60.0;
constexpr double kDefaultFirstPingInterval = 3.0;

ResettableSingleton<ZADPinger>& sharedPinger() {
    static ResettableSingleton<ZADPinger> pinger;
    return pinger;
}

// A setting of another type still reads through integerValue instead of falling back.
long integerSetting(const char* key, long fallback) {
    const PlistValue value = NSUserDefaults::standardUserDefaults()->objectForKey(key);
    return value.isNull() ? fallback : static_cast<long>(value.integerValue());
}

// The setting's text read as a number of seconds.
double secondsSetting(const char* key, double fallback) {
    const PlistValue value = NSUserDefaults::standardUserDefaults()->objectForKey(key);
    return value.isNull() ? fallback : value.doubleValue();
}

// The list of group names; what is not a list of texts counts as none.
std::vector<std::string> groupNames() {
    const PlistValue stored =
        NSUserDefaults::standardUserDefaults()->objectForKey(ZADPinger::kRetryGroupKeysKey);
    std::vector<std::string> names;
    if (stored.isNull()) {
        return names;
    }
    if (!stored.array()) {
        NSLog("Ignoring the retry groups' list: not a list");
        return names;
    }
    for (const auto& entry : *stored.array()) {
        if (entry.string()) {
            names.push_back(*entry.string());
        } else {
            NSLog("Ignoring a retry group's name that is not a text");
        }
    }
    return names;
}

// The group's entries of the right shape: URL -> retries left.
std::map<std::string, long> groupEntries(const std::string& groupKey) {
    const PlistValue stored = NSUserDefaults::standardUserDefaults()->objectForKey(groupKey);
    std::map<std::string, long> entries;
    if (stored.isNull()) {
        return entries;
    }
    if (!stored.dictionary()) {
        NSLog("Ignoring the retry group %@: not a dictionary", groupKey);
        return entries;
    }
    for (const auto& [url, entry] : *stored.dictionary()) {
        // An entry counts only if it is a dictionary holding an integer count. Because writeGroup
        // rewrites the whole group, skipped entries vanish on the next write.
        const PlistValue count =
            entry.dictionary() && entry.dictionary()->contains(ZADPinger::kRetryCountKey)
                ? entry.dictionary()->at(ZADPinger::kRetryCountKey)
                : PlistValue();
        if (count.type() != PlistValue::Type::Integer) {
            NSLog("Ignoring the retry entry %@ of %@: no retry count", url, groupKey);
            continue;
        }
        entries[url] = static_cast<long>(count.integerValue());
    }
    return entries;
}

// False when the defaults could not be written.
bool writeGroup(const std::string& groupKey, const std::map<std::string, long>& entries) {
    PlistValue::Dictionary group;
    for (const auto& [url, count] : entries) {
        // Each entry is written back with the count key alone, so other keys in an entry are not
        // kept.
        group[url] =
            PlistValue(PlistValue::Dictionary{{ZADPinger::kRetryCountKey, PlistValue(count)}});
    }
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectForKey(PlistValue(std::move(group)), groupKey);
    return defaults->synchronize();
}

bool groupExists(const std::string& groupKey) {
    return !NSUserDefaults::standardUserDefaults()->objectForKey(groupKey).isNull();
}

} // namespace

// Settings are read once, here; later changes apply only after a reset.
ZADPinger::ZADPinger()
    : lockQueue_(dispatch_queue_create("com.zivido.vazer.pinger", DISPATCH_QUEUE_SERIAL)),
      maximumRetryURLCount_(
          integerSetting("/zivido/ads/maximum_retry_url_count", kDefaultMaximumRetryURLCount)),
      URLRetryCount_(integerSetting("/zivido/ads/url_time_to_live", kDefaultURLRetryCount)) {}

std::shared_ptr<ZADPinger> ZADPinger::sharedInstance() {
    return sharedPinger().instance([] { return make<ZADPinger>(); });
}

void ZADPinger::resetForTesting() {
    // Its timer holds the old pinger's scheduler weakly, and the run loop's reset drops it.
    sharedPinger().reset();
}

namespace {
const ProcessResets::Registration kZADPingerReset(kZADSignalsResetStage,
                                                  &ZADPinger::resetForTesting);
} // namespace

void ZADPinger::pingURLStringQueueCompletionBlock(const std::string& URLString,
                                                  dispatch_queue_t queue, Completion completion) {
    // Without both a queue and a completion, nothing is reported. A completion never runs on the
    // caller's own thread from here.
    const auto answer = [queue, completion](bool succeeded) {
        if (queue && completion) {
            dispatch_async(queue, [completion, succeeded] { completion(succeeded); });
        }
    };
    // An unusable URL is refused at once, and its answer is still delivered through the queue.
    if (URLString.empty() || !NSURL::URLWithString(URLString)) {
        answer(false);
        return;
    }
    dispatch_async(lockQueue_, [self = self<ZADPinger>(), URLString, answer] {
        self->pingLocked(URLString, answer);
    });
}

void ZADPinger::pingLocked(const std::string& URLString, Completion completion,
                           const std::string& alsoOut) {
    DCHECK_ON_QUEUE(lockQueue_);
    // Parsed again, since pingRetryLocked reaches this point without the caller's check.
    auto url = NSURL::URLWithString(URLString);
    if (!url) {
        completion(false);
        return;
    }
    // alsoOut is recorded as in flight too, so a pass leaves that retry URL alone while the
    // original ping is out.
    std::vector<std::string> out{URLString};
    if (!alsoOut.empty()) {
        out.push_back(alsoOut);
    }
    pingedURLs_.insert(out.begin(), out.end());
    std::weak_ptr<ZADPinger> weak = self<ZADPinger>();
    // The answer comes on the main queue and is then moved back onto lockQueue_ before the record
    // is touched.
    NSURLConnection::sendAsynchronousRequestQueueCompletionHandler(
        NSURLRequest::requestWithURL(url), dispatch_get_main_queue(),
        [weak, out, completion](std::shared_ptr<NSURLResponse> response,
                                std::optional<std::vector<uint8_t>>,
                                std::shared_ptr<NSError> error) {
            auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
            // Success means HTTP 2xx with no error; for example, a 304 or a response that is not
            // HTTP counts as failure.
            const bool succeeded =
                !error && http && http->statusCode() >= 200 && http->statusCode() <= 299;
            auto self = weak.lock();
            // Once the pinger is gone, the completion never runs and the stored retry stays for a
            // later pinger.
            if (!self) {
                return;
            }
            dispatch_async(self->lockQueue_, [self, out, completion, succeeded] {
                for (const auto& sent : out) {
                    // One of this ping's entries goes; none may be left if the record was
                    // cleared meanwhile.
                    if (auto entry = self->pingedURLs_.find(sent);
                        entry != self->pingedURLs_.end()) {
                        self->pingedURLs_.erase(entry);
                    }
                }
                completion(succeeded);
            });
        });
}

void ZADPinger::pingWithRetryGroupKeyURLRetryURLString(const std::string& groupKey,
                                                       const std::shared_ptr<NSURL>& URL,
                                                       const std::string& retryURLString) {
    if (groupKey.empty() || !URL || retryURLString.empty()) {
        return;
    }
    dispatch_async(lockQueue_, [self = self<ZADPinger>(), groupKey, URL, retryURLString] {
        // Stored before sending, so the retry survives even if the program ends before the answer.
        self->storeLocked(retryURLString, groupKey);
        // The retry URL stands for this ping: a pass while it is out leaves it be.
        self->pingLocked(
            URL->absoluteString(),
            [self, groupKey, retryURLString](bool succeeded) {
                // A failure leaves the retry entry for the passes.
                if (succeeded) {
                    self->removeLocked(retryURLString, groupKey);
                }
            },
            retryURLString);
    });
}

void ZADPinger::storeRetryURLStringRetryGroupKey(const std::string& retryURLString,
                                                 const std::string& groupKey) {
    if (retryURLString.empty() || groupKey.empty()) {
        return;
    }
    dispatch_async(lockQueue_, [self = self<ZADPinger>(), retryURLString, groupKey] {
        self->storeLocked(retryURLString, groupKey);
    });
}

// Returns whether the URL is in its group after the write, including when it was already there.
bool ZADPinger::storeRetryURLStringRetryGroupKeyNow(const std::string& retryURLString,
                                                    const std::string& groupKey) {
    if (retryURLString.empty() || groupKey.empty()) {
        return false;
    }
    bool stored = false;
    const auto store = [&] { stored = storeLocked(retryURLString, groupKey); };
    // A caller already on the queue (a crash in one of its tasks) would wait for itself.
    if (dispatch_get_current_queue() == lockQueue_) {
        store();
    } else {
        dispatch_sync(lockQueue_, store);
    }
    return stored;
}

void ZADPinger::removeRetryURLStringRetryGroupKey(const std::string& retryURLString,
                                                  const std::string& groupKey) {
    if (retryURLString.empty() || groupKey.empty()) {
        return;
    }
    dispatch_async(lockQueue_, [self = self<ZADPinger>(), retryURLString, groupKey] {
        self->removeLocked(retryURLString, groupKey);
    });
}

// Adds the group name to the list first. The URL is added only under the cap and only if absent,
// and a present entry keeps its count. Example: with a cap of 10 and 10 other URLs stored, the URL
// is not added and the result is false.
bool ZADPinger::storeLocked(const std::string& retryURLString, const std::string& groupKey) {
    DCHECK_ON_QUEUE(lockQueue_);
    auto names = groupNames();
    if (std::find(names.begin(), names.end(), groupKey) == names.end()) {
        names.push_back(groupKey);
        PlistValue::Array list(names.begin(), names.end());
        NSUserDefaults::standardUserDefaults()->setObjectForKey(PlistValue(std::move(list)),
                                                                kRetryGroupKeysKey);
    }
    auto entries = groupEntries(groupKey);
    if (static_cast<long>(entries.size()) < maximumRetryURLCount_ &&
        !entries.contains(retryURLString)) {
        entries[retryURLString] = URLRetryCount_;
    }
    // The group is rewritten even when nothing changed, which also drops entries of the wrong
    // shape.
    return writeGroup(groupKey, entries) && entries.contains(retryURLString);
}

void ZADPinger::removeLocked(const std::string& retryURLString, const std::string& groupKey) {
    DCHECK_ON_QUEUE(lockQueue_);
    // Avoids creating an empty group for a key that has none.
    if (!groupExists(groupKey)) {
        return;
    }
    auto entries = groupEntries(groupKey);
    entries.erase(retryURLString);
    writeGroup(groupKey, entries);
}

void ZADPinger::pingRetryLocked(const std::string& retryURLString, const std::string& groupKey) {
    DCHECK_ON_QUEUE(lockQueue_);
    // The retry URL is pinged on its own, with no second URL recorded as in flight.
    pingLocked(retryURLString,
               [self = self<ZADPinger>(), retryURLString, groupKey](bool succeeded) {
                   if (succeeded) {
                       self->removeLocked(retryURLString, groupKey);
                   }
               });
}

void ZADPinger::pingRetryURLs() {
    DCHECK_ON_QUEUE(lockQueue_);
    const PlistValue list =
        NSUserDefaults::standardUserDefaults()->objectForKey(kRetryGroupKeysKey);
    if (!list.array()) {
        return;
    }
    for (const auto& groupKey : groupNames()) {
        if (!groupExists(groupKey)) {
            continue;
        }
        std::map<std::string, long> kept;
        std::vector<std::string> toPing;
        // Example: a count of 3 is kept as 2 and pinged, a count of 0 is dropped without a ping,
        // and a URL in flight keeps its count. With the default of 3, a URL gets three retry pings
        // and is dropped by the fourth pass.
        for (const auto& [url, count] : groupEntries(groupKey)) {
            if (pingedURLs_.contains(url)) {
                kept[url] = count;
            } else if (count >= 1) {
                kept[url] = count - 1;
                toPing.push_back(url);
            }
        }
        // Written before any of the pass's pings can answer.
        writeGroup(groupKey, kept);
        for (const auto& url : toPing) {
            pingRetryLocked(url, groupKey);
        }
    }
}

void ZADPinger::start() {
    // Read on every start() call.
    const double interval = secondsSetting("/zivido/ads/ping_interval", kDefaultPingInterval);
    const double first =
        secondsSetting("/zivido/ads/first_ping_interval", kDefaultFirstPingInterval);
    std::weak_ptr<ZADPinger> weak = self<ZADPinger>();
    const auto pass = [weak] {
        if (auto self = weak.lock()) {
            self->pingRetryURLs();
        }
    };
    // Checked on the queue, so repeated starts create only one scheduler.
    dispatch_async(lockQueue_, [self = self<ZADPinger>(), interval, pass] {
        if (self->scheduler_) {
            return;
        }
        // A zero or negative interval would make the timer spin: such a setting is taken
        // for none.
        self->scheduler_ =
            ZADScheduler::initWithInterval(interval > 0 ? interval : kDefaultPingInterval);
        // The scheduler is registered and started on the main queue, and its passes run on
        // lockQueue_.
        dispatch_async(dispatch_get_main_queue(),
                       [scheduler = self->scheduler_, queue = self->lockQueue_, pass] {
                           scheduler->taskIDScheduledOnQueueBlock(queue, pass);
                           scheduler->start();
                       });
    });
    // Example: first 3 and interval 60 give a pass after 3 seconds; a first of 0 or less runs one
    // right away. When first is not below the interval, the scheduler's first tick is the first
    // pass.
    if (first < interval) {
        dispatch_after(first > 0 ? first : 0, lockQueue_, pass);
    }
}
