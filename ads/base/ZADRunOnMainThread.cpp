/*
 * Brings work onto the main thread: inline when already there, otherwise through the main queue.
 * An empty function is dropped, neither run nor queued.
 */
#include "ads/base/ZADRunOnMainThread.h"

#include "platform/base/NSThread.h"
#include "platform/dispatch/dispatch.h"

void ZADRunOnMainThread(std::function<void()> block) {
    if (!block) {
        return;
    }
    if (NSThread::isMainThread()) {
        block();
    } else {
        dispatch_async(dispatch_get_main_queue(), std::move(block));
    }
}

void ZADRunOnMainThreadAndWait(std::function<void()> block) {
    if (!block) {
        return;
    }
    // Checked first because a synchronous dispatch onto the main queue from the main thread would
    // never return.
    if (NSThread::isMainThread()) {
        block();
    } else {
        dispatch_sync(dispatch_get_main_queue(), std::move(block));
    }
}
