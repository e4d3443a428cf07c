#include "ads/signals/ZADImpressionMonitor.h"

#include "ads/signals/ZADImpressionMonitorDelegate.h"
#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIView.h"

std::shared_ptr<ZADImpressionMonitor>
ZADImpressionMonitor::initWithViewImpressionDefinition(const std::shared_ptr<UIView>& view,
                                                       int64_t definition) {
    auto monitor = make<ZADImpressionMonitor>();
    monitor->monitoredView_ = view;
    monitor->impressionDefinition_ = definition;
    return monitor;
}

void ZADImpressionMonitor::startMonitoring() {
    if (impressionDefinition_ == kLoadedDefinition) {
        didMonitorImpression();
    } else if (impressionDefinition_ == kDisplayedDefinition) {
        NSLog("Impression monitor: counting an ad when it is displayed needs its visibility "
              "measured; this ad is not counted.");
    }
}

void ZADImpressionMonitor::didMonitorImpression() {
    auto keep = self<ZADImpressionMonitor>();
    if (auto delegate = delegate_.lock()) {
        delegate->impressionMonitorDidMonitorImpression(*this);
    }
}
