#include "ads/signals/ZADActiveViewMonitor.h"

#include "ads/signals/ZADActiveViewMonitorDelegate.h"
#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIView.h"

std::shared_ptr<ZADActiveViewMonitor>
ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
    const std::shared_ptr<UIView>& view, std::optional<std::string> adFormat,
    std::optional<PlistValue::Dictionary> configuration) {
    if (!view) {
        return nullptr;
    }
    auto monitor = make<ZADActiveViewMonitor>();
    monitor->monitoredView_ = view;
    monitor->adFormat_ = std::move(adFormat);
    monitor->activeViewConfiguration_ = std::move(configuration);
    return monitor;
}

void ZADActiveViewMonitor::startMonitoring() {
    if (!monitoring_) {
        monitoring_ = true;
        NSLog("Active view: monitoring of %@ starts (visibility is not measured yet).",
              adFormat_.value_or("an ad"));
    }
}

void ZADActiveViewMonitor::stopMonitoring() {
    if (monitoring_) {
        monitoring_ = false;
        NSLog("Active view: monitoring of %@ stops.", adFormat_.value_or("an ad"));
    }
}

void ZADActiveViewMonitor::sample() {
    auto keep = self<ZADActiveViewMonitor>();
    if (auto delegate = delegate_.lock()) {
        delegate->activeViewMonitorDidRefresh(*this);
    }
}

PlistValue::Dictionary ZADActiveViewMonitor::activeViewStateWithUnloadedFlag(bool unloaded) {
    auto delegate = delegate_.lock();
    const bool MRAID =
        delegate && delegate->isMRAIDEnabledForActiveViewMonitor(*this).value_or(false);
    PlistValue::Dictionary unit{
        {"isVisible", PlistValue("0")},
        {"ad_type_mraid", PlistValue(MRAID ? "1" : "0")},
    };
    if (adFormat_) {
        unit["adFormat"] = PlistValue(*adFormat_);
    }
    if (activeViewConfiguration_) {
        unit["activeViewJSON"] = *activeViewConfiguration_;
    }
    const uint64_t identifier =
        delegate ? delegate->identifierForActiveViewMonitor(*this).value_or(0) : 0;
    unit["hashCode"] = PlistValue(static_cast<long long>(identifier));
    if (unloaded) {
        unit["doneReasonCode"] = PlistValue("u");
    }
    return {{"units", PlistValue::Array{PlistValue(std::move(unit))}}};
}
