/*
 * Keeps the shared latency hub in a locked static pointer, created on first call and cleared by
 * resetForTesting, which is registered with the process resets in the signals stage. Recorders,
 * timestamps and the query id are touched only on the serial lock queue. Lookups, recorder
 * creation and the query id run synchronously; timestamp writes and reports run asynchronously.
 * Because the queue is serial, a timestamp set and then read from the same thread is already
 * stored by the time the read runs.
 */
#include "ads/signals/ZADCSI.h"

#include "ads/base/ZADRequest+ZADRequestVersionInfo.h"
#include "ads/signals/ZADCSIConfiguration.h"
#include "ads/signals/ZADCSIReporter.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADSignalsResetStage.h"
#include "platform/base/Clock.h"
#include "platform/base/Locked.h"
#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"

#include <cmath>

namespace {

Locked<std::shared_ptr<ZADCSI>>& latencyHub() {
    static Locked<std::shared_ptr<ZADCSI>> hub;
    return hub;
}

} // namespace

ZADCSI::ZADCSI()
    : lockQueue_(dispatch_queue_create("com.zivido.vazer.csi-lock", DISPATCH_QUEUE_SERIAL)),
      configuration_(ZADCSIConfiguration::defaultConfiguration()) {}

std::shared_ptr<ZADCSI> ZADCSI::sharedInstance() {
    // Taking the lock around the check means concurrent first calls still create a single hub.
    return latencyHub().withLock([](std::shared_ptr<ZADCSI>& hub) {
        if (!hub) {
            hub = make<ZADCSI>();
        }
        return hub;
    });
}

void ZADCSI::resetForTesting() {
    // Holders of the old hub keep it. The next sharedInstance builds a new one, with a fresh
    // configuration and so a fresh sampling draw.
    latencyHub().store(nullptr);
}

namespace {
const ProcessResets::Registration kZADCSIReset(kZADSignalsResetStage, &ZADCSI::resetForTesting);
} // namespace

std::shared_ptr<ZADCSITimeRecorder> ZADCSI::timeRecorderForAction(const std::string& action) {
    // The sampling check happens before touching the queue, so a non-reporting hub never stores a
    // recorder.
    if (action.empty() || !configuration_->reportingEnabled()) {
        return nullptr;
    }
    std::shared_ptr<ZADCSITimeRecorder> recorder;
    dispatch_sync(lockQueue_, [&] {
        // operator[] inserts an empty entry for a new action; the else branch below fills it.
        auto& stored = (*timeRecorders_)[action];
        if (stored) {
            // The query id is attached only when an existing recorder is fetched again. The call
            // that creates a recorder does not add "gqi", and an empty query id leaves any earlier
            // "gqi" in place.
            if (!ZWSQueryID_->empty()) {
                stored->setCustomizedParameterValueForKey(*ZWSQueryID_, "gqi");
            }
        } else {
            stored = ZADCSITimeRecorder::initWithAction(action);
            const std::string version = ZADRequestVersionInfo::sdkVersion();
            stored->setCustomizedParameterValueForKey(version, "sdkVersion");
            stored->addExperimentID(version);
        }
        recorder = stored;
    });
    return recorder;
}

void ZADCSI::recordTimestampForLabel(const std::string& label) {
    // dateNow plus the reference offset gives seconds since 1970, which are then rounded to whole
    // milliseconds: 2.0005 s becomes llround(2000.5) = 2001.
    const double seconds = Clock::current().dateNow() + Clock::kReferenceDateSince1970;
    setTimestampForLabel(static_cast<int64_t>(std::llround(seconds * 1000)), label);
}

void ZADCSI::setTimestampForLabel(int64_t timestamp, const std::string& label) {
    // Labels come from ad pages too: a long one is refused, as the recorder's names are.
    if (label.empty() || label.size() > ZADCSITimeRecorder::kMaximumTextLength) {
        return;
    }
    dispatch_async(lockQueue_, [self = this->self<ZADCSI>(), timestamp, label] {
        auto& timestamps = *self->timestamps_;
        // Once 64 labels are stored, a new label is silently dropped, but an existing one may
        // still be overwritten.
        if (timestamps.size() < kMaximumTimestamps || timestamps.contains(label)) {
            timestamps[label] = timestamp;
        }
    });
}

int64_t ZADCSI::timestampForLabel(const std::string& label) {
    // A missing label and a stored 0 both answer 0.
    int64_t timestamp = 0;
    if (!label.empty()) {
        dispatch_sync(lockQueue_, [&] {
            auto found = timestamps_->find(label);
            timestamp = found == timestamps_->end() ? 0 : found->second;
        });
    }
    return timestamp;
}

void ZADCSI::sendReport() {
    // A new reporter is built for each report from the hub's configuration, and no completion is
    // passed. Recorders stay in the map; the reporter removes only the variables it sends, so the
    // next report carries only newer ones.
    dispatch_async(lockQueue_, [self = this->self<ZADCSI>()] {
        auto reporter = ZADCSIReporter::initWithConfiguration(self->configuration_);
        for (const auto& [action, recorder] : *self->timeRecorders_) {
            reporter->reportTimeRecorderCompletionBlock(*recorder, nullptr);
        }
        self->timestamps_->clear();
    });
}

void ZADCSI::setZWSQueryID(std::string queryID) {
    // The write is synchronous, so a following ZWSQueryID or recorder lookup on any thread sees
    // the new id.
    dispatch_sync(lockQueue_, [&] { *ZWSQueryID_ = std::move(queryID); });
}

std::string ZADCSI::ZWSQueryID() {
    std::string queryID;
    dispatch_sync(lockQueue_, [&] { queryID = *ZWSQueryID_; });
    return queryID;
}
