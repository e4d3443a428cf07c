#include "ads/signals/ZADAdViewActiveViewReporter.h"

#include "ads/signals/ZADAdViewActiveViewMonitoring.h"
#include "platform/dispatch/dispatch.h"

ZADAdViewActiveViewReporter::~ZADAdViewActiveViewReporter() {
    if (!reporting_) {
        return;
    }
    if (auto observer = observer_.lock()) {
        dispatch_async(dispatch_get_main_queue(),
                       [observer] { observer->activeViewMonitoringDidStop(); });
    }
}

void ZADAdViewActiveViewReporter::start() {
    auto observer = observer_.lock();
    reporting_ = observer && observer->activeViewMonitoringStarted();
}

void ZADAdViewActiveViewReporter::stop() {
    if (!reporting_) {
        return;
    }
    reporting_ = false;
    if (auto observer = observer_.lock()) {
        observer->activeViewMonitoringDidStop();
    }
}
