#include "ads/core/slot/ZADSlotReloadTimer.h"

#include "ads/base/NSTimer+ZADWeakTargetAdditions.h"
#include "ads/base/ZADInvalidateTimerOnMainThread.h"
#include "ads/core/slot/ZADFullScreenPresentations.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/WeakAction.h"

#include <utility>

std::shared_ptr<ZADSlotReloadTimer> ZADSlotReloadTimer::initWithAction(std::function<void()> fire) {
    auto timer = make<ZADSlotReloadTimer>();
    timer->fire_ = std::move(fire);
    return timer;
}

ZADSlotReloadTimer::~ZADSlotReloadTimer() {
    stop();
}

void ZADSlotReloadTimer::scheduleIfAllowed(bool slotHasRequested) {
    stop();
    // A reload under a full-screen ad, anyone's, would change the banner behind it unseen:
    // the end of the last one starts the timer.
    if (!reloadable_ || !slotHasRequested || interval_ <= 0 ||
        ZADFullScreenPresentations::count() != 0) {
        return;
    }
    timer_ = ZADWeakTargetAdditions::zad_scheduledTimerWithTimeIntervalRepeatsToleranceBlock(
        interval_, false, 0,
        weakCall(weakSelf<ZADSlotReloadTimer>(), [](ZADSlotReloadTimer& self, auto&&...) {
            self.timer_.reset();
            if (self.fire_) {
                self.fire_();
            }
        }));
}

void ZADSlotReloadTimer::stop() {
    // The slot may go on another thread, and this with it; the timer's action holds this
    // weakly, so it does nothing until the main thread has ended the timer.
    ZADInvalidateTimerOnMainThread(std::exchange(timer_, nullptr));
}
