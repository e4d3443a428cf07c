// The slot's reload timer: one-shot, `interval` seconds (60 at creation), restarted by a
// standard response, the application becoming active or the end of the last full-screen
// presentation up in the process, and stopped while the application is inactive or any
// presentation is up. It runs only for a reloadable slot that has asked for an ad, with an
// interval set; when it fires, the slot decides whether to load again. Main thread, but for
// a stop and its end.
#pragma once

#include "platform/base/NSObject.h"

#include <functional>
#include <memory>

class NSTimer;

class ZADSlotReloadTimer : public NSObject {
    NS_OBJECT(ZADSlotReloadTimer)
public:
    static constexpr double kDefaultInterval = 60.0;

    // `fire` runs each time the timer fires; it is the owner's to hold its owner weakly.
    static std::shared_ptr<ZADSlotReloadTimer> initWithAction(std::function<void()> fire);
    ~ZADSlotReloadTimer() override;

    double interval() const { return interval_; }
    // Values below one second turn reloading off (0).
    void setInterval(double seconds) { interval_ = seconds < 1.0 ? 0 : seconds; }
    bool reloadable() const { return reloadable_; }
    void setReloadable(bool reloadable) { reloadable_ = reloadable; }
    bool isScheduled() const { return timer_ != nullptr; }

    // Restarts the timer when it may run: the slot is reloadable and has asked for an ad
    // (`slotHasRequested`), an interval is set and no full-screen presentation is up.
    // Otherwise it is only stopped.
    void scheduleIfAllowed(bool slotHasRequested);
    void stop();

private:
    ZADSlotReloadTimer() = default;

    std::function<void()> fire_;
    std::shared_ptr<NSTimer> timer_;
    double interval_ = kDefaultInterval;
    bool reloadable_ = false;
};
