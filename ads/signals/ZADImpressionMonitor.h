// Watches one ad view until it counts as seen, and tells its delegate once per start.
// Definition 0 counts the ad as seen once it has loaded: at the start, without looking at
// the view. Definition 1 counts it when it is first visible: at once when it already is,
// else at the first sample of its own active-view monitor that finds it visible. Other
// definitions are never counted. Main thread.
#pragma once

#include "ads/signals/ZADActiveViewMonitor.h"
#include "ads/signals/ZADActiveViewMonitorDelegate.h"
#include "platform/base/NSObject.h"

#include <cstdint>
#include <memory>

class UIView;
class ZADImpressionMonitorDelegate;

class ZADImpressionMonitor : public NSObject, public ZADActiveViewMonitorDelegate {
    NS_OBJECT(ZADImpressionMonitor)
public:
    static constexpr int64_t kLoadedDefinition = 0;
    static constexpr int64_t kDisplayedDefinition = 1;

    // `samplingInterval` paces the watching of definition 1, asked at each start.
    static std::shared_ptr<ZADImpressionMonitor>
    initWithViewImpressionDefinition(const std::shared_ptr<UIView>& view, int64_t definition,
                                     ZADActiveViewMonitor::SamplingInterval samplingInterval);
    ~ZADImpressionMonitor() override;

    void startMonitoring();
    // Stops watching; the ad is not counted unless started again.
    void stopMonitoring();

    void activeViewMonitorDidRefresh(ZADActiveViewMonitor& monitor) override;

    std::shared_ptr<ZADImpressionMonitorDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADImpressionMonitorDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<UIView> monitoredView() const { return monitoredView_.lock(); }
    int64_t impressionDefinition() const { return impressionDefinition_; }
    const std::shared_ptr<ZADActiveViewMonitor>& viewMonitor() const { return viewMonitor_; }

private:
    explicit ZADImpressionMonitor(ZADActiveViewMonitor::SamplingInterval samplingInterval)
        : samplingInterval_(std::move(samplingInterval)) {}
    void didMonitorImpression();

    std::weak_ptr<UIView> monitoredView_;
    std::weak_ptr<ZADImpressionMonitorDelegate> delegate_;
    int64_t impressionDefinition_ = kLoadedDefinition;
    const ZADActiveViewMonitor::SamplingInterval samplingInterval_;
    std::shared_ptr<ZADActiveViewMonitor> viewMonitor_;
};
