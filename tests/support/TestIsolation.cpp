#include "tests/support/TestIsolation.h"

#include "platform/base/Clock.h"
#include "platform/base/NSRunLoop.h"
#include "platform/base/NSThread.h"
#include "platform/base/ProcessResets.h"
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/foundation/NSURLSession.h"

namespace {

// Stops what would still run: the pool's tasks (waiting for those under way) and the
// main loop's tasks and timers.
void stopPendingWork() {
    GlobalThreadPool::resetForTesting();
    NSRunLoop::resetForTesting();
}

} // namespace

void TestIsolation::resetProcessState() {
    NSThread::markCurrentThreadAsMain();
    stopPendingWork();
    Clock::resetForTesting();
    ProcessResets::shared().runAll();
    // Whatever a test forgets to point at a loopback server fails as if offline.
    NSURLSession::setLoopbackOnly(true);
    // What letting go of the objects above may have queued.
    stopPendingWork();
}
