// The owner of an ad view's active-view reporting (the slot): told when the ad's page asks
// for active-view messages, whether it may have them, and when they stop. Main thread.
#pragma once

#include "ads/signals/ZADActiveViewObserver.h"

class ZADAdViewActiveViewMonitoring : public ZADActiveViewObserver {
public:
    // Whether reporting began.
    virtual bool activeViewMonitoringStarted() = 0;
};
