/*
 * Makes block timer targets and passes each firing on to the held block, doing nothing while none
 * is set.
 */
#include "ads/base/ZADBlockTimerTarget.h"

std::shared_ptr<ZADBlockTimerTarget> ZADBlockTimerTarget::init() {
    return make<ZADBlockTimerTarget>();
}

void ZADBlockTimerTarget::timerFired(const std::shared_ptr<NSTimer>& timer) {
    if (block_) {
        block_(timer);
    }
}
