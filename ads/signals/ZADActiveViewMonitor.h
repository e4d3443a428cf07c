// Watches how much of one ad view is on screen and describes it as the active-view state
// the ad's page or the core page reads ({"units": [unit]}). The visibility measurement is
// not built yet: starting and stopping are logged, a sample measures the view as not
// visible and tells the delegate, and the state carries what needs no measurement (the
// format, the server's configuration, the MRAID flag, the owner's identifier, the
// unloaded reason). The delegate is held weakly. Main thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>

class UIView;
class ZADActiveViewMonitorDelegate;

class ZADActiveViewMonitor : public NSObject {
    NS_OBJECT(ZADActiveViewMonitor)
public:
    // Null without a view.
    static std::shared_ptr<ZADActiveViewMonitor> initWithViewAdFormatActiveViewConfiguration(
        const std::shared_ptr<UIView>& view, std::optional<std::string> adFormat,
        std::optional<PlistValue::Dictionary> configuration);

    // Both safe to call again.
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return monitoring_; }
    void sample();
    // With `unloaded`, the unit says why it ends ("doneReasonCode" "u").
    PlistValue::Dictionary activeViewStateWithUnloadedFlag(bool unloaded);

    std::shared_ptr<UIView> monitoredView() const { return monitoredView_.lock(); }
    bool monitoredViewVisible() const { return false; }
    std::shared_ptr<ZADActiveViewMonitorDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADActiveViewMonitorDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    ZADActiveViewMonitor() = default;

    std::weak_ptr<UIView> monitoredView_;
    std::optional<std::string> adFormat_;
    std::optional<PlistValue::Dictionary> activeViewConfiguration_;
    std::weak_ptr<ZADActiveViewMonitorDelegate> delegate_;
    bool monitoring_ = false;
};
