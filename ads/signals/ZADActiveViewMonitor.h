// Watches how much of one ad view is on screen and describes it as the active-view state
// the ad's page or the core page reads ({"units": [unit]}). While monitoring, a repeating
// scheduler samples the view on the main thread at the sampling interval: the visible part
// in window coordinates and whether anything is visible are stored, and the delegate hears
// of every sample. A monitor whose view has gone stops itself. The stored measurement, the
// scheduler and the delegate live on the monitor's own serial queue: readers wait for it,
// writers do not. The delegate is held weakly; the scheduler's task holds the monitor
// weakly, so a released monitor is not sampled.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/dispatch/QueueBound.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/PlistValue.h"
#include "platform/graphics/CGGeometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIView;
class ZADActiveViewMonitorDelegate;
class ZADScheduler;

// {"top": min y, "bottom": max y, "left": min x, "right": max x}.
PlistValue::Dictionary ZADActiveViewBoxDictionary(const CGRect& rect);

class ZADActiveViewMonitor : public NSObject {
    NS_OBJECT(ZADActiveViewMonitor)
public:
    static constexpr const char* kLockQueueLabel = "com.zivido.vazer.active-view-monitor";

    // The time between samples in seconds, asked at each start: the server may change it
    // while an ad is on screen.
    using SamplingInterval = std::function<double()>;

    // Null without a view.
    static std::shared_ptr<ZADActiveViewMonitor> initWithViewAdFormatActiveViewConfiguration(
        const std::shared_ptr<UIView>& view, std::optional<std::string> adFormat,
        std::optional<PlistValue::Dictionary> configuration, SamplingInterval samplingInterval);
    ~ZADActiveViewMonitor() override;

    // Both safe to call again.
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const;
    // One sample on the main thread: at once when called there, else queued to it.
    void sample();
    // Measures the view, stores the result and tells the delegate. Main thread.
    void updateViewBounds();
    // The state as the view, the screen and the last sample show it now; with `unloaded`,
    // the unit says why it ends ("doneReasonCode" "u"). Main thread.
    PlistValue::Dictionary activeViewStateWithUnloadedFlag(bool unloaded);

    std::shared_ptr<UIView> monitoredView() const { return monitoredView_.lock(); }
    // The last sample's flag; false whatever it says while the application is not active.
    bool monitoredViewVisible() const;
    CGRect monitoredViewVisibleBounds() const;
    // Leaves the visible flag alone.
    void setMonitoredViewVisibleBounds(const CGRect& bounds);
    std::shared_ptr<ZADActiveViewMonitorDelegate> delegate() const;
    void setDelegate(std::weak_ptr<ZADActiveViewMonitorDelegate> delegate);

private:
    explicit ZADActiveViewMonitor(SamplingInterval samplingInterval);

    std::weak_ptr<UIView> monitoredView_;
    std::optional<std::string> adFormat_;
    std::optional<PlistValue::Dictionary> activeViewConfiguration_;
    const SamplingInterval samplingInterval_;
    dispatch_queue_t lockQueue_;
    QueueBound<std::shared_ptr<ZADScheduler>> updateViewBoundsScheduler_{lockQueue_};
    QueueBound<std::weak_ptr<ZADActiveViewMonitorDelegate>> delegate_{lockQueue_};
    QueueBound<CGRect> monitoredViewVisibleBounds_{lockQueue_, CGRectZero};
    QueueBound<bool> monitoredViewVisible_{lockQueue_, false};
};
