/*
 * Posts the invalidation of a non-null timer through ZADRunOnMainThread; the block's copy keeps
 * the timer alive until the invalidation runs.
 */
#include "ads/base/ZADInvalidateTimerOnMainThread.h"

#include "ads/base/ZADRunOnMainThread.h"
#include "platform/foundation/NSTimer.h"

void ZADInvalidateTimerOnMainThread(std::shared_ptr<NSTimer> timer) {
    if (timer) {
        ZADRunOnMainThread([timer = std::move(timer)] { timer->invalidate(); });
    }
}
