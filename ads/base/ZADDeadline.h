// A limit on how long something may take, on the run loop's clock (so tests move it with
// the mock clock): started with a number of seconds and what to do when they have passed,
// it does that once, unless it is stopped first. A new start replaces the one before; its
// end stops it. The action must hold its owner weakly: the owner, and this with it, may
// end on another thread, and the action may then still come. Main thread, but for a stop
// and its end.
#pragma once

#include <functional>
#include <memory>

class NSTimer;

class ZADDeadline {
public:
    ZADDeadline() = default;
    ~ZADDeadline();
    ZADDeadline(const ZADDeadline&) = delete;
    ZADDeadline& operator=(const ZADDeadline&) = delete;

    void startWithIntervalAction(double seconds, std::function<void()> action);
    // From any thread; see ZADInvalidateTimerOnMainThread for what that means off the
    // main thread.
    void stop();

private:
    std::shared_ptr<NSTimer> timer_;
};
