#include "ads/signals/ZADCSI.h"

#include "ads/signals/ZADCSITimeRecorder.h"
#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"

#include <mutex>

namespace {

struct LatencyHub {
    std::mutex mutex;
    std::shared_ptr<ZADCSI> hub;
};

LatencyHub& latencyHub() {
    static LatencyHub instance;
    return instance;
}

} // namespace

ZADCSI::ZADCSI()
    : lockQueue_(dispatch_queue_create("com.zivido.vazer.csi-lock", DISPATCH_QUEUE_SERIAL)) {}

std::shared_ptr<ZADCSI> ZADCSI::sharedInstance() {
    std::lock_guard lock(latencyHub().mutex);
    if (!latencyHub().hub) {
        latencyHub().hub = make<ZADCSI>();
    }
    return latencyHub().hub;
}

void ZADCSI::resetForTesting() {
    std::lock_guard lock(latencyHub().mutex);
    latencyHub().hub.reset();
}

namespace {
const ProcessResets::Registration kZADCSIReset(ProcessResets::Stage::AdSignals,
                                               &ZADCSI::resetForTesting);
} // namespace

std::shared_ptr<ZADCSITimeRecorder> ZADCSI::timeRecorderForAction(const std::string& action) {
    if (action.empty()) {
        return nullptr;
    }
    std::shared_ptr<ZADCSITimeRecorder> recorder;
    dispatch_sync(lockQueue_, [&] {
        auto& stored = timeRecorders_[action];
        if (!stored) {
            stored = ZADCSITimeRecorder::initWithAction(action);
        }
        recorder = stored;
    });
    return recorder;
}

void ZADCSI::setZWSQueryID(std::string queryID) {
    dispatch_sync(lockQueue_, [&] { ZWSQueryID_ = std::move(queryID); });
}

std::string ZADCSI::ZWSQueryID() {
    std::string queryID;
    dispatch_sync(lockQueue_, [&] { queryID = ZWSQueryID_; });
    return queryID;
}
