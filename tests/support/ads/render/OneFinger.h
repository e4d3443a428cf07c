// One finger played into a window as real touch events, on the task environment's clock:
// it comes down, moves a frame (1/60 s) at a time, may rest, and lifts. What a pan
// recogniser reads of it (travel, velocity) is what a user's finger would give.
#pragma once

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"

#include <memory>

class OneFinger {
public:
    static constexpr double kFrame = 1.0 / 60;

    OneFinger(TaskEnvironment& environment, std::shared_ptr<UIWindow> window)
        : environment_(environment), window_(std::move(window)) {}

    void down(const CGPoint& point) {
        touch_ = UITouch::initWithWindowLocationTimestamp(window_, point, now());
        send();
    }
    // In `steps` frames along the line to `point`.
    void moveTo(const CGPoint& point, int steps = 1) {
        const CGPoint from = touch_->locationInView(nullptr);
        for (int step = 1; step <= steps; ++step) {
            environment_.fastForwardBy(kFrame);
            const double fraction = static_cast<double>(step) / steps;
            touch_->setPhaseLocationTimestamp(UITouchPhase::Moved,
                                              CGPointMake(from.x + (point.x - from.x) * fraction,
                                                          from.y + (point.y - from.y) * fraction),
                                              now());
            send();
        }
    }
    // A frame without travel: the finger's speed falls to nothing.
    void rest() { moveTo(touch_->locationInView(nullptr)); }
    void up() {
        environment_.fastForwardBy(kFrame);
        touch_->setPhaseLocationTimestamp(UITouchPhase::Ended, touch_->locationInView(nullptr),
                                          now());
        send();
    }

private:
    double now() { return environment_.mockClock().monotonicNow(); }
    void send() {
        UIApplication::sharedApplication()->sendEvent(
            UIEvent::initWithTouchesTimestamp(UITouchSet{touch_}, now()));
    }

    TaskEnvironment& environment_;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UITouch> touch_;
};
