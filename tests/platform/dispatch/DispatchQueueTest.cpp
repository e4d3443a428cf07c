/*
 * Tests of the dispatch layer: global queues shared per priority, one main queue, and serial
 * queues that each create makes anew. Each test runs inside a TaskEnvironment that either holds
 * the pool's tasks for stepping by hand (GlobalQueues::Manual) or lets its threads run them. A
 * test queues blocks with dispatch_async, dispatch_sync or dispatch_after, drives the environment
 * with runUntilIdle or fastForwardBy, and then checks what ran, in what order, on which thread,
 * and which queue dispatch_get_current_queue and isCurrent reported there. State that blocks share
 * is guarded by a mutex, by atomics, or by the serial queue itself when that queue's ordering is
 * what the test examines.
 */
#include "platform/dispatch/dispatch.h"

#include "platform/base/Check.h"
#include "platform/base/NSRunLoop.h"
#include "platform/base/NSThread.h"
#include "platform/dispatch/GlobalThreadPool.h"
#include "tests/support/SpinUntil.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// The same priority returns the same queue object each time, and a priority the call does not
// know, 7 here, falls back to the default queue.
TEST(DispatchQueueTest, QueuesByPriorityAndAttribute) {
    TaskEnvironment environment;
    dispatch_queue_t normal = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    dispatch_queue_t high = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0);
    EXPECT_EQ(normal, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0));
    EXPECT_EQ(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0),
              dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0));
    EXPECT_NE(normal, high);
    EXPECT_EQ(dispatch_get_global_queue(7, 0), normal) << "unknown priority: the default";

    EXPECT_TRUE(dispatch_get_main_queue()->isMain());
    EXPECT_EQ(dispatch_get_main_queue(), dispatch_get_main_queue());
    dispatch_queue_t serial = dispatch_queue_create("photos.save", DISPATCH_QUEUE_SERIAL);
    EXPECT_EQ(serial->label(), "photos.save");
    EXPECT_FALSE(serial->isMain());
    // A label is not an identity: a second create with the same label yields a different queue.
    EXPECT_NE(serial, dispatch_queue_create("photos.save", DISPATCH_QUEUE_SERIAL));
}

// With the pool stepped by hand, the test expects runUntilIdle to run the three queued blocks in
// submission order after the direct call, so seen holds main, serial, global, main.
TEST(DispatchQueueTest, CurrentQueueFollowsTheRunningTask) {
    TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
    dispatch_queue_t serial = dispatch_queue_create("serial", DISPATCH_QUEUE_SERIAL);
    dispatch_queue_t global = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0);
    std::vector<dispatch_queue_t> seen;
    auto record = [&] { seen.push_back(dispatch_get_current_queue()); };
    record();
    dispatch_async(serial, record);
    dispatch_async(global, record);
    dispatch_async(dispatch_get_main_queue(), record);
    environment.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<dispatch_queue_t>{dispatch_get_main_queue(), serial, global,
                                                   dispatch_get_main_queue()}));

    // A thread that runs no queue's block is expected to report the default global queue rather
    // than nothing.
    dispatch_queue_t onOtherThread;
    std::thread([&] { onOtherThread = dispatch_get_current_queue(); }).join();
    EXPECT_EQ(onOtherThread, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0));
}

// Which queues count as current where: what the queue checks of Check.h rest on.
TEST(DispatchQueueTest, AQueueIsCurrentWhileItRunsABlockOnThisThread) {
    TaskEnvironment environment;
    const dispatch_queue_t serial = dispatch_queue_create("own", DISPATCH_QUEUE_SERIAL);
    const dispatch_queue_t other = dispatch_queue_create("other", DISPATCH_QUEUE_SERIAL);
    const dispatch_queue_t main = dispatch_get_main_queue();
    // Syncs onto another queue are taken one way only, so no two blocks wait for each other.
    const dispatch_queue_t inner = dispatch_queue_create("inner", DISPATCH_QUEUE_SERIAL);
    // One flag per queue, as isCurrent answered from inside the recorded block.
    struct Seen {
        bool serial, other, main;
    };
    std::mutex mutex;
    std::map<std::string, Seen> seen;
    // Each block captures where by value because it may run on another thread after this call's
    // string is gone; the map is shared across threads, so every insert takes the mutex.
    auto record = [&](std::string where) {
        return [&, where] {
            const Seen now{serial->isCurrent(), other->isCurrent(), main->isCurrent()};
            std::lock_guard lock(mutex);
            seen.emplace(where, now);
        };
    };
    record("the main thread")();
    dispatch_async(serial, record("a task of the queue"));
    dispatch_async(other, record("a task of another queue"));
    // A sync issued from the main thread runs on it, so both serial and main are expected to count
    // as current inside it.
    dispatch_sync(serial, record("its sync block on the main thread"));
    // The sync runs inside other's task, so other stays current alongside serial: the expected
    // entry is {true, true, false}.
    dispatch_async(other, [&] { dispatch_sync(serial, record("its sync block in another's")); });
    dispatch_async(serial, [&] { dispatch_sync(inner, record("another's sync block in its")); });
    // A plain thread belongs to no queue, so all three flags are expected to be false.
    std::thread(record("a thread of no queue")).join();
    environment.runUntilIdle();
    // Queued behind every block that serial still holds, including the sync from other's task,
    // this empty sync returns only once those blocks have written their entries.
    dispatch_sync(serial, [] {}); // what the queue runs has ended

    const std::map<std::string, Seen> expected{
        {"the main thread", {false, false, true}},
        {"a task of the queue", {true, false, false}},
        {"a task of another queue", {false, true, false}},
        {"its sync block on the main thread", {true, false, true}},
        {"its sync block in another's", {true, true, false}},
        {"another's sync block in its", {true, false, false}},
        {"a thread of no queue", {false, false, false}},
    };
    std::lock_guard lock(mutex);
    for (const auto& [where, want] : expected) {
        SCOPED_TRACE(where);
        // ASSERT rather than EXPECT, because at() below would throw for a block that never ran.
        ASSERT_EQ(seen.count(where), 1u);
        const Seen& got = seen.at(where);
        EXPECT_EQ(got.serial, want.serial);
        EXPECT_EQ(got.other, want.other);
        EXPECT_EQ(got.main, want.main);
    }
    EXPECT_FALSE(serial->isCurrent()) << "a block that ended leaves no mark";
}

TEST(DispatchQueueTest, AQueueCheckPassesOnItsQueueAndStopsTheProgramOffIt) {
    // The threadsafe style re-runs the test in a fresh process, since the pool's threads may
    // already exist when the death test forks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
    const dispatch_queue_t queue = dispatch_queue_create("state", DISPATCH_QUEUE_SERIAL);
    bool checked = false;
    dispatch_async(queue, [&] {
        // Inside the queue's own task the check passes and execution reaches the flag.
        CHECK_ON_QUEUE(queue);
        checked = true;
    });
    environment.runUntilIdle();
    EXPECT_TRUE(checked);
    // Run on the main thread, outside any block of queue, the check is expected to end the process
    // with a message containing this text.
    EXPECT_DEATH(CHECK_ON_QUEUE(queue), "called off its queue queue");
}

// Delays are measured on the environment's mock clock: the main block falls due at 2 and the
// global one at 3, so the clock moves 1.9 then 0.1, and later 0.9 then 0.1, to show that each
// fires at its mark and not before.
TEST(DispatchQueueTest, AfterWaitsForMockTime) {
    TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
    dispatch_queue_t global = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    bool onMain = false;
    dispatch_queue_t ranOn;
    dispatch_after(2, dispatch_get_main_queue(), [&] { onMain = NSThread::isMainThread(); });
    dispatch_after(3, global, [&] { ranOn = dispatch_get_current_queue(); });
    environment.fastForwardBy(1.9);
    EXPECT_FALSE(onMain);
    environment.fastForwardBy(0.1);
    EXPECT_TRUE(onMain);

    environment.fastForwardBy(0.9);
    EXPECT_FALSE(ranOn);
    environment.fastForwardBy(0.1);
    EXPECT_EQ(ranOn, global) << "the timer hands the block to its queue";
}

TEST(DispatchQueueTest, AfterFromAnotherThreadIsTimedOnTheMainLoop) {
    TaskEnvironment environment;
    bool ran = false;
    // The timer is set from a thread other than main, yet the environment's clock on the main loop
    // still decides when it fires, at 5 and not at 4.9.
    std::thread([&] { dispatch_after(5, dispatch_get_main_queue(), [&] { ran = true; }); }).join();
    environment.fastForwardBy(4.9);
    EXPECT_FALSE(ran);
    environment.fastForwardBy(0.1);
    EXPECT_TRUE(ran);
}

TEST(DispatchQueueTest, SerialQueueRunsOneTaskAtATimeInOrderOnThreads) {
    TaskEnvironment environment;
    dispatch_queue_t serial = dispatch_queue_create("ordered", DISPATCH_QUEUE_SERIAL);
    std::vector<int> order; // unguarded on purpose: the queue is its only guard
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> offMain{true};
    // The sync at the end may run what no worker has started yet on the main thread, in
    // its turn; before it, nothing of the queue runs there.
    std::atomic<bool> syncing{false};
    // 500 serial blocks interleaved with as many no-ops on the same pool give several workers the
    // chance to pick up serial's tasks; running would reveal any overlap.
    for (int i = 0; i < 500; ++i) {
        dispatch_async(serial, [&, i] {
            // running counts the blocks currently inside this body, so a value above 1 means two
            // of them ran at once.
            if (++running > 1) {
                overlapped = true;
            }
            // The main thread may legitimately run these blocks only after syncing is set, when
            // the final sync can run the remaining ones in place.
            if (NSThread::isMainThread() && !syncing) {
                offMain = false;
            }
            order.push_back(i);
            --running;
        });
        // Concurrent noise on the same pool.
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [] {});
    }
    size_t count = 0;
    // Set before the sync so that blocks it runs on the main thread in their turn are not counted
    // against offMain.
    syncing = true;
    // The sync runs after all 500 blocks, so count sees the whole vector and no block writes order
    // afterward, which makes the unguarded reads below sound.
    dispatch_sync(serial, [&] { count = order.size(); });
    EXPECT_EQ(count, 500u);
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(offMain);
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(order[i], i);
    }
}

TEST(DispatchQueueTest, GlobalQueueRunsTasksConcurrently) {
    TaskEnvironment environment;
    // Two tasks that each wait for the other can only finish side by side.
    std::mutex mutex;
    std::condition_variable bothArrived;
    int arrived = 0;
    int finished = 0;
    for (int i = 0; i < 2; ++i) {
        // Each task waits until arrived reaches 2: if one worker ran both in turn, the first would
        // wait forever, so finished reaching 2 shows that they ran side by side.
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
            std::unique_lock lock(mutex);
            ++arrived;
            bothArrived.notify_all();
            bothArrived.wait(lock, [&] { return arrived == 2; });
            ++finished;
        });
    }
    environment.runUntilIdle();
    std::lock_guard lock(mutex);
    EXPECT_EQ(finished, 2);
}

TEST(DispatchQueueTest, SyncToMainFromAnotherThreadWaitsForTheMainLoop) {
    TaskEnvironment environment;
    int value = 0;
    std::thread worker([&] {
        // The worker blocks here until the main loop below runs its block, and it stops the loop
        // only after that, so run returns with value already set to 42.
        dispatch_sync(dispatch_get_main_queue(), [&] { value = 42; });
        EXPECT_EQ(value, 42);
        NSRunLoop::mainRunLoop().stop();
    });
    NSRunLoop::mainRunLoop().run();
    worker.join();
    EXPECT_EQ(value, 42);
}

// A wait whose task is thrown away unrun (as a stopped pool throws away what it is given
// at exit) ends instead of hanging its thread.
TEST(DispatchQueueTest, SyncReturnsWhenItsTaskIsDroppedUnrun) {
    TaskEnvironment environment;
    std::atomic<bool> ran = false;
    std::thread worker([&] { dispatch_sync(dispatch_get_main_queue(), [&] { ran = true; }); });
    // Waits for the task to be queued: a state of the loop, not a time.
    ASSERT_TRUE(spinUntil([] { return NSRunLoop::mainRunLoop().hasPendingWork(); },
                          "the sync's task on the main loop"));
    // Resetting the loop throws away the queued task unrun; the test expects the worker's sync to
    // return anyway, leaving ran false.
    NSRunLoop::resetForTesting();
    worker.join();
    EXPECT_FALSE(ran);
}

TEST(DispatchQueueTest, SyncToMainFromAManuallySteppedGlobalTaskRunsInline) {
    TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
    dispatch_queue_t global = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    std::vector<std::string> steps;
    dispatch_async(global, [&] {
        steps.push_back("global");
        // No main loop runs here, so this sync, made while runNextTask steps the global task on
        // the main thread, is expected to run its block inline, with main as the current queue.
        dispatch_sync(dispatch_get_main_queue(), [&] {
            EXPECT_TRUE(dispatch_get_current_queue()->isMain());
            steps.push_back("main");
        });
        EXPECT_EQ(dispatch_get_current_queue(), global);
        steps.push_back("global again");
    });
    // One step runs the whole global task, including its nested sync, producing all three steps in
    // order.
    ASSERT_TRUE(GlobalThreadPool::shared().runNextTask());
    EXPECT_EQ(steps, (std::vector<std::string>{"global", "main", "global again"}));
}

// The block runs on the thread that waits for it, in the queue's order: after the task
// queued before it, before the one queued behind it, never beside either.
TEST(DispatchQueueTest, SyncToASerialQueueRunsOnTheCallingThreadInTheQueuesTurn) {
    TaskEnvironment environment;
    dispatch_queue_t serial = dispatch_queue_create("turns", DISPATCH_QUEUE_SERIAL);
    std::vector<std::string> order; // unguarded on purpose: the queue is its only guard
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    auto step = [&](const char* name) {
        if (++running > 1) {
            overlapped = true;
        }
        order.emplace_back(name);
        --running;
    };
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
    // This task holds serial's turn until released, so the sync and "after" have to queue behind
    // it.
    dispatch_async(serial, [&] {
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        lock.unlock();
        step("before");
    });
    {
        std::unique_lock lock(mutex);
        // Waits until the held task is actually running, so the caller's sync cannot reach serial
        // while the queue is still free.
        changed.wait(lock, [&] { return started; });
    }
    std::thread::id callerThread;
    std::thread::id ranOn;
    dispatch_queue_t currentInside;
    std::thread caller([&] {
        callerThread = std::this_thread::get_id();
        dispatch_sync(serial, [&] {
            ranOn = std::this_thread::get_id();
            currentInside = dispatch_get_current_queue();
            step("sync");
        });
    });
    // Waits for the sync to take its place behind the held task: a state of the pool.
    ASSERT_TRUE(spinUntil([] { return GlobalThreadPool::shared().pendingTaskCount() > 0; },
                          "the sync behind the held task"));
    // Queued only after the sync has taken its place, so the expected order is before, sync,
    // after.
    dispatch_async(serial, [&] { step("after"); });
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    // The caller is joined before runUntilIdle: its sync returns once "before" and its own block
    // have run, on its own thread.
    caller.join();
    environment.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"before", "sync", "after"}));
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(ranOn, callerThread);
    EXPECT_EQ(currentInside, serial);

    // A free queue from the main thread: at once, on the main thread, as the queue.
    bool onMain = false;
    dispatch_sync(serial, [&] {
        onMain = NSThread::isMainThread();
        currentInside = dispatch_get_current_queue();
    });
    EXPECT_TRUE(onMain);
    EXPECT_EQ(currentInside, serial);
    EXPECT_EQ(dispatch_get_current_queue(), dispatch_get_main_queue());
}

TEST(DispatchQueueTest, SyncBlockThatThrowsGivesTheSerialQueueBack) {
    TaskEnvironment environment;
    dispatch_queue_t serial = dispatch_queue_create("throwing", DISPATCH_QUEUE_SERIAL);
    // The exception passes out of dispatch_sync to the caller; afterward the main queue is current
    // again, and serial still accepts and runs new work.
    EXPECT_THROW(dispatch_sync(serial, [] { throw std::runtime_error("failed"); }),
                 std::runtime_error);
    EXPECT_EQ(dispatch_get_current_queue(), dispatch_get_main_queue());
    bool ran = false;
    dispatch_async(serial, [&] { ran = true; });
    environment.runUntilIdle();
    EXPECT_TRUE(ran);
}

// With no worker running, the sync itself runs the block queued ahead of it, then its own, leaving
// nothing pending in the pool.
TEST(DispatchQueueTest, SyncToASerialQueueUnderManualSteppingRunsWhatIsAhead) {
    TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
    dispatch_queue_t serial = dispatch_queue_create("serial", DISPATCH_QUEUE_SERIAL);
    std::vector<std::string> steps;
    dispatch_async(serial, [&] { steps.push_back("queued"); });
    dispatch_sync(serial, [&] { steps.push_back("sync"); });
    EXPECT_EQ(steps, (std::vector<std::string>{"queued", "sync"}));
    EXPECT_EQ(GlobalThreadPool::shared().pendingTaskCount(), 0u);
}

TEST(DispatchQueueTest, SyncFromInsideTheSameSerialQueueStopsLoudlyUnderManualStepping) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The whole scenario runs in the death test's child: a sync onto serial from inside one of
    // serial's tasks is expected to end that child with this message instead of hanging.
    EXPECT_DEATH(
        {
            TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
            dispatch_queue_t serial = dispatch_queue_create("serial", DISPATCH_QUEUE_SERIAL);
            dispatch_async(serial, [serial] { dispatch_sync(serial, [] {}); });
            environment.runUntilIdle();
        },
        "sync from inside the queue deadlocks");
}

// A sync to a global queue runs at once on the calling thread; inside it the global queue is
// current, and afterward the main queue is current again.
TEST(DispatchQueueTest, SyncToAGlobalQueueRunsOnTheCallingThread) {
    TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
    dispatch_queue_t global = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_LOW, 0);
    dispatch_queue_t inside;
    dispatch_sync(global, [&] { inside = dispatch_get_current_queue(); });
    EXPECT_EQ(inside, global);
    EXPECT_EQ(dispatch_get_current_queue(), dispatch_get_main_queue());
}

TEST(DispatchQueueTest, OnceRunsOnceAcrossThreads) {
    dispatch_once_t once;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Eight threads race on the same token; the test expects exactly one of them to run the
        // block.
        threads.emplace_back([&] { dispatch_once(&once, [&] { ++runs; }); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(runs, 1);
}

// A null queue or a null block is expected to be dropped: the FAIL bodies would report if any of
// them ever ran, and neither the pool nor the main loop is left holding work.
TEST(DispatchQueueTest, NullQueueOrBlockIsDropped) {
    TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
    dispatch_async(nullptr, [] { FAIL() << "no queue to run on"; });
    dispatch_sync(nullptr, [] { FAIL() << "no queue to run on"; });
    dispatch_after(1, nullptr, [] { FAIL() << "no queue to run on"; });
    dispatch_async(dispatch_get_global_queue(0, 0), nullptr);
    dispatch_async(dispatch_get_main_queue(), nullptr);
    EXPECT_EQ(GlobalThreadPool::shared().pendingTaskCount(), 0u);
    EXPECT_FALSE(NSRunLoop::mainRunLoop().hasPendingWork());
}

} // namespace
