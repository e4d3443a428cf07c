// What an ad view's active-view reporter tells the one who watches the ad's visibility
// (the slot): monitoring started (and whether it really did), stopped, and visibility.
#pragma once

class ZADAdViewActiveViewMonitoring {
public:
    virtual ~ZADAdViewActiveViewMonitoring() = default;
    virtual void activeViewVisibilityChanged(bool visible) {}
    // Whether monitoring began.
    virtual bool activeViewMonitoringStarted() { return false; }
    virtual void activeViewMonitoringDidStop() {}
};
