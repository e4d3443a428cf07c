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
    // A page asking again while its unit is tracked keeps it tracked: the observer's answer
    // (no, a monitor runs already) would otherwise leave no one to stop it.
    if (reporting_) {
        return;
    }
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
