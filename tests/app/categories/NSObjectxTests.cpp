/*
 * Tests the x helpers on NSObject: execOnceOnKeyBlock, asyncTaskReturnOnMain, syncTaskOnMainAfter
 * and syncTask. TestHome gives each test a fresh home whose stored defaults can be reread, and
 * TaskEnvironment lets the test run the main loop and the global pool step by step or fast-forward
 * the clock. Each test checks when a block runs, on which thread, and whether its result persists.
 */
#include "app/categories/NSObject+x.h"
#include "platform/base/NSThread.h"
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/MainThreadReleaseWitness.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
TEST(NSObjectx, ExecOnceOnKeyRunsOncePerKeyAcrossRelaunches) {
    TestHome home;
    int runs = 0;
    x::execOnceOnKeyBlock("firstLaunchTip", [&] { ++runs; });
    x::execOnceOnKeyBlock("firstLaunchTip", [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    // relaunchDefaults rereads the stored defaults, so this call proves the key's flag was saved,
    // not only held in memory.
    home.relaunchDefaults();
    x::execOnceOnKeyBlock("firstLaunchTip", [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    // A different key has a flag of its own, so runs goes from 1 to 2.
    x::execOnceOnKeyBlock("anotherKey", [&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST(NSObjectx, ExecOnceSetsItsFlagOnlyAfterTheBlockReturns) {
    TestHome home;
    // Starts true so that the check below also fails if the block never ran.
    bool flagDuringBlock = true;
    x::execOnceOnKeyBlock("tip", [&] {
        flagDuringBlock = NSUserDefaults::standardUserDefaults()->boolForKey("tip");
    });
    EXPECT_FALSE(flagDuringBlock);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("tip"));
}

TEST(NSObjectx, ReturnOnMainRunsTheCompletionOnTheMainThreadAfterTheTask) {
    // With Manual global queues, pool tasks run only when the test asks, so the main loop can be
    // run first without the task.
    TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
    std::vector<std::string> order;
    x::asyncTaskReturnOnMain([&] { order.push_back("task"); },
                             [&] {
                                 EXPECT_TRUE(NSThread::isMainThread());
                                 order.push_back("completion");
                             });
    environment.runMainLoopUntilIdle();
    // Nothing has run yet: the task still waits on the pool, and the completion is queued only
    // after the task.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(GlobalThreadPool::shared().runNextTask());
    environment.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"task", "completion"}));
}

TEST(NSObjectx, ReturnOnMainLetsGoOfBothBlocksOnTheMainThread) {
    // Either block may hold the last reference to an object owning a view: the worker that
    // ran the task hands both on to the main queue, with or without a completion.
    TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
    for (const bool withCompletion : {true, false}) {
        SCOPED_TRACE(withCompletion ? "with a completion" : "without one");
        std::atomic<int> offMainReleases = 0;
        int completions = 0;
        x::Block completion;
        if (withCompletion) {
            // The witness is destroyed with the block that holds it; the test expects none of
            // these releases to count in offMainReleases.
            completion = [&completions, witness = MainThreadReleaseWitness(offMainReleases)] {
                ++completions;
            };
        }
        x::asyncTaskReturnOnMain([witness = MainThreadReleaseWitness(offMainReleases)] {},
                                 std::move(completion));
        // The task runs on a thread of its own, as in the app.
        std::thread([] { GlobalThreadPool::shared().runAllTasks(); }).join();
        // Drains the main queue, where the worker handed both blocks for release and the
        // completion for its run.
        environment.runUntilIdle();
        EXPECT_EQ(completions, withCompletion ? 1 : 0);
        EXPECT_EQ(offMainReleases, 0);
    }
}

TEST(NSObjectx, DelayedTasksWaitForTheirTime) {
    TaskEnvironment environment;
    int runs = 0;
    // The delayed block waits 2 seconds of clock while syncTask runs at the next idle: runs is 1,
    // still 1 at 1.9 s, and 2 at 2.0 s.
    x::syncTaskOnMainAfter([&] { ++runs; }, 2.0);
    x::syncTask([&] { ++runs; });
    environment.runUntilIdle();
    EXPECT_EQ(runs, 1);
    environment.fastForwardBy(1.9);
    EXPECT_EQ(runs, 1);
    environment.fastForwardBy(0.1);
    EXPECT_EQ(runs, 2);
}
} // namespace
