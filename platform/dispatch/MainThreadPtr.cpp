#include "platform/dispatch/MainThreadPtr.h"

#include "platform/base/NSThread.h"
#include "platform/dispatch/dispatch.h"

void MainThreadRelease::release(std::shared_ptr<const void> object) {
    if (!object || NSThread::isMainThread()) {
        return;
    }
    // The block is run and destroyed on the main thread, and the object with it.
    dispatch_async(dispatch_get_main_queue(), [object = std::move(object)] {});
}
