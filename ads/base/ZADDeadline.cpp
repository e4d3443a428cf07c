#include "ads/base/ZADDeadline.h"

#include "platform/foundation/NSTimer.h"

#include <utility>

ZADDeadline::~ZADDeadline() {
    stop();
}

void ZADDeadline::startWithIntervalAction(double seconds, std::function<void()> action) {
    stop();
    // The timer never outlives this object (its end invalidates it), so the block may
    // name it.
    timer_ = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(
        seconds, false, [this, action = std::move(action)](const std::shared_ptr<NSTimer>&) {
            timer_.reset();
            action(); // last: it may end this object's owner
        });
}

void ZADDeadline::stop() {
    if (auto timer = std::exchange(timer_, nullptr)) {
        timer->invalidate();
    }
}
