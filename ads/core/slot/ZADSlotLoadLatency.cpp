/*
 * Times a slot's loads with one CSI recorder per load, held under a lock. Each method after
 * loadWillStart acts on the stored recorder and does nothing while none exists. A failure, a
 * success or the slot's going each end in a report.
 */
#include "ads/core/slot/ZADSlotLoadLatency.h"

#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/signals/ZADCSIConfiguration.h"
#include "ads/signals/ZADCSIReporter.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"

namespace {
// Each report builds a reporter from the default configuration and passes no completion block.
void report(ZADCSITimeRecorder& recorder) {
    ZADCSIReporter::initWithConfiguration(ZADCSIConfiguration::defaultConfiguration())
        ->reportTimeRecorderCompletionBlock(recorder, nullptr);
}
} // namespace

void ZADSlotLoadLatency::loadWillStart() {
    // Replaces the earlier load's recorder, so later calls act only on this load's timings.
    auto recorder = ZADCSITimeRecorder::initWithAction("load_ad_ios");
    recorder->startTimingVariableWithName("arf_ios");
    recorder->startTimingVariableWithName("ttc_ios");
    recorder->setCustomizedParameterValueForKey(ZADRequest::sdkVersion(), "sdkVersion");
    recorder_.store(std::move(recorder));
}

void ZADSlotLoadLatency::answerWillRender() const {
    if (auto recorder = recorder_.load()) {
        recorder->endTimingVariableWithName("arf_ios");
        recorder->endTimingVariableWithName("nwl_ios");
        recorder->startTimingVariableWithName("awr_ios");
    }
}

void ZADSlotLoadLatency::loadDidFail(const std::shared_ptr<NSError>& error) const {
    if (auto recorder = recorder_.load()) {
        recorder->cancelTimingVariableWithName("awr_ios");
        recorder->cancelTimingVariableWithName("ttc_ios");
        // With a null error, the internal error's description is recorded under "rqe".
        const auto reported =
            error ? error : ZADRequestError::errorWithCode(ZADRequestError::InternalError);
        recorder->setCustomizedParameterValueForKey(reported->localizedDescription(), "rqe");
        report(*recorder);
    }
}

void ZADSlotLoadLatency::loadDidSucceed() const {
    if (auto recorder = recorder_.load()) {
        recorder->endTimingVariableWithName("awr_ios");
        recorder->endTimingVariableWithName("ttc_ios");
        report(*recorder);
    }
}

void ZADSlotLoadLatency::reportRestLater() const {
    if (auto recorder = recorder_.load()) {
        // The lambda holds its own reference to the recorder, which keeps it alive until the main
        // queue runs the report, even once the slot is gone.
        dispatch_async(dispatch_get_main_queue(), [recorder] { report(*recorder); });
    }
}
