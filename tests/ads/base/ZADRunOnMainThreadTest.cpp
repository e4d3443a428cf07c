/*
 * Tests ZADRunOnMainThread. On the main thread it runs the block before returning. From another
 * thread it posts the block to the main thread and returns without waiting for it.
 */
#include "ads/base/ZADRunOnMainThread.h"

#include "platform/base/NSThread.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(ZADRunOnMainThreadTest, OnTheMainThreadRunsBeforeReturning) {
    TaskEnvironment environment;
    std::vector<int> order;
    ZADRunOnMainThread([&] { order.push_back(1); });
    order.push_back(2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(ZADRunOnMainThreadTest, FromAnotherThreadReturnsAtOnceAndRunsLaterOnTheMainThread) {
    TaskEnvironment environment;
    // Atomic because the block writes it on the main thread while the worker thread reads it.
    std::atomic<bool> ran{false};
    bool ranOnMain = false;
    bool ranBeforeReturning = true;
    std::thread([&] {
        ZADRunOnMainThread([&] {
            ranOnMain = NSThread::isMainThread();
            ran = true;
        });
        // This is read right after the call returns; false shows that the caller did not wait for
        // the block.
        ranBeforeReturning = ran;
    }).join();
    EXPECT_FALSE(ranBeforeReturning);
    EXPECT_FALSE(ran);
    environment.runUntilIdle();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ranOnMain);
}

} // namespace
