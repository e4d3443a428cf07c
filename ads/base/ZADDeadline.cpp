#include "ads/base/ZADDeadline.h"

#include "ads/base/ZADInvalidateTimerOnMainThread.h"
#include "platform/foundation/NSTimer.h"

#include <utility>

ZADDeadline::~ZADDeadline() {
    stop();
}

void ZADDeadline::startWithIntervalAction(double seconds, std::function<void()> action) {
    stop();
    timer_ = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(
        seconds, false,
        [action = std::move(action)](const std::shared_ptr<NSTimer>&) { action(); });
}

void ZADDeadline::stop() {
    // The owner may stop this, or go, on another thread, the last to let it go; the timer
    // is the main thread's to end, and its action, which holds the owner weakly, does
    // nothing meanwhile.
    ZADInvalidateTimerOnMainThread(std::exchange(timer_, nullptr));
}
