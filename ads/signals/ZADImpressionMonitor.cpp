/*
 * Carries out the header's counting rules: a start either counts at once or builds a fresh
 * active-view monitor for the view, samples it once, and subscribes as its delegate only after
 * that sample. Every count stops the watcher before the delegate hears of it, so one start yields
 * at most one report.
 */
#include "ads/signals/ZADImpressionMonitor.h"

#include "ads/signals/ZADImpressionMonitorDelegate.h"
#include "platform/uikit/UIView.h"

#include <utility>

std::shared_ptr<ZADImpressionMonitor> ZADImpressionMonitor::initWithViewImpressionDefinition(
    const std::shared_ptr<UIView>& view, int64_t definition,
    ZADActiveViewMonitor::SamplingInterval samplingInterval) {
    auto monitor = make<ZADImpressionMonitor>(std::move(samplingInterval));
    monitor->monitoredView_ = view;
    monitor->impressionDefinition_ = definition;
    return monitor;
}

ZADImpressionMonitor::~ZADImpressionMonitor() {
    delegate_.reset();
    stopMonitoring();
}

void ZADImpressionMonitor::startMonitoring() {
    if (impressionDefinition_ == kLoadedDefinition) {
        didMonitorImpression();
        return;
    }
    if (impressionDefinition_ != kDisplayedDefinition) {
        return;
    }
    // Stopping an earlier watcher first detaches it, so a second start never leaves two monitors
    // reporting.
    stopMonitoring();
    viewMonitor_ = ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
        monitoredView_.lock(), std::nullopt, std::nullopt, samplingInterval_);
    if (!viewMonitor_) {
        return;
    }
    // One sample now lets an already visible view count at once instead of after a sampling
    // interval.
    viewMonitor_->sample();
    if (viewMonitor_->monitoredViewVisible()) {
        didMonitorImpression();
        return;
    }
    viewMonitor_->setDelegate(
        std::static_pointer_cast<ZADActiveViewMonitorDelegate>(self<ZADImpressionMonitor>()));
    viewMonitor_->startMonitoring();
}

void ZADImpressionMonitor::stopMonitoring() {
    if (viewMonitor_) {
        viewMonitor_->setDelegate({});
        viewMonitor_->stopMonitoring();
    }
}

void ZADImpressionMonitor::activeViewMonitorDidRefresh(ZADActiveViewMonitor& monitor) {
    // Refreshes from a replaced watcher are ignored.
    if (&monitor == viewMonitor_.get() && monitor.monitoredViewVisible()) {
        didMonitorImpression();
    }
}

void ZADImpressionMonitor::didMonitorImpression() {
    // Keeps this monitor alive through the callback even if the delegate drops its last reference.
    auto keep = self<ZADImpressionMonitor>();
    stopMonitoring();
    if (auto delegate = delegate_.lock()) {
        delegate->impressionMonitorDidMonitorImpression(*this);
    }
}
