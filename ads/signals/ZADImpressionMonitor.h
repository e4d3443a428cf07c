// Watches one ad view until it counts as seen, and tells its delegate once per start.
// Definition 0 counts the ad as seen once it has loaded: at the start. Definition 1 (seen
// when first visible) needs the view's visibility measured, which this monitor does not do
// yet: such an ad is logged and never counted. Other definitions are never counted.
// Main thread.
#pragma once

#include "platform/base/NSObject.h"

#include <cstdint>
#include <memory>

class UIView;
class ZADImpressionMonitorDelegate;

class ZADImpressionMonitor : public NSObject {
    NS_OBJECT(ZADImpressionMonitor)
public:
    static constexpr int64_t kLoadedDefinition = 0;
    static constexpr int64_t kDisplayedDefinition = 1;

    static std::shared_ptr<ZADImpressionMonitor>
    initWithViewImpressionDefinition(const std::shared_ptr<UIView>& view, int64_t definition);

    void startMonitoring();

    std::shared_ptr<ZADImpressionMonitorDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADImpressionMonitorDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<UIView> monitoredView() const { return monitoredView_.lock(); }
    int64_t impressionDefinition() const { return impressionDefinition_; }

private:
    ZADImpressionMonitor() = default;
    void didMonitorImpression();

    std::weak_ptr<UIView> monitoredView_;
    std::weak_ptr<ZADImpressionMonitorDelegate> delegate_;
    int64_t impressionDefinition_ = kLoadedDefinition;
};
