#include "ads/base/ZADDeadline.h"

#include "ads/base/ZADRunOnMainThread.h"
#include "platform/foundation/NSTimer.h"

#include <utility>

ZADDeadline::~ZADDeadline() {
    // The owner may go on another thread, the last to let it go; the timer is the main
    // thread's to end, and its action, which holds the owner weakly, does nothing meanwhile.
    if (auto timer = std::exchange(timer_, nullptr)) {
        ZADRunOnMainThread([timer] { timer->invalidate(); });
    }
}

void ZADDeadline::startWithIntervalAction(double seconds, std::function<void()> action) {
    stop();
    timer_ = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(
        seconds, false,
        [action = std::move(action)](const std::shared_ptr<NSTimer>&) { action(); });
}

void ZADDeadline::stop() {
    if (auto timer = std::exchange(timer_, nullptr)) {
        timer->invalidate();
    }
}

bool ZADDeadline::isRunning() const {
    return timer_ && timer_->isValid();
}
