/*
 * Tests ZADScheduler. It hands each registered block to that block's queue at every interval tick,
 * but only after start. Task IDs count from 1, and a null queue or block gives kNoTask.
 * Unscheduling removes one task and ignores unknown IDs. Both stop and releasing the scheduler end
 * the ticking.
 */
#include "ads/base/ZADScheduler.h"

#include "platform/dispatch/dispatch.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(ZADSchedulerTest, TasksRunOnTheirQueuesAtEachTickOfTheRunLoopsClock) {
    TaskEnvironment environment;
    auto scheduler = ZADScheduler::initWithInterval(10);
    auto queue = dispatch_queue_create("test.scheduler", DISPATCH_QUEUE_SERIAL);
    std::atomic<int> first{0};
    int second = 0;
    EXPECT_EQ(scheduler->taskIDScheduledOnQueueBlock(queue, [&] { ++first; }), 1);
    const long secondID =
        scheduler->taskIDScheduledOnQueueBlock(dispatch_get_main_queue(), [&] { ++second; });
    EXPECT_EQ(secondID, 2);
    EXPECT_EQ(scheduler->taskIDScheduledOnQueueBlock(queue, nullptr), ZADScheduler::kNoTask);
    EXPECT_EQ(scheduler->taskIDScheduledOnQueueBlock(nullptr, [] {}), ZADScheduler::kNoTask);

    // Time that passes before start brings no ticks.
    environment.fastForwardBy(30);
    EXPECT_EQ(first, 0) << "not started";
    scheduler->start();
    scheduler->start();
    environment.fastForwardBy(9.9);
    EXPECT_EQ(first, 0);
    environment.fastForwardBy(0.1);
    // Ticks only dispatch the blocks, so the queues must run before the counts change.
    environment.runUntilIdle();
    EXPECT_EQ(first, 1) << "one timer, however often started";
    EXPECT_EQ(second, 1);

    scheduler->unscheduleTaskWithID(secondID);
    // An unknown ID is ignored.
    scheduler->unscheduleTaskWithID(99);
    environment.fastForwardBy(20);
    environment.runUntilIdle();
    // 20 more seconds is two ticks, taking first from 1 to 3.
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 1);

    scheduler->stop();
    environment.fastForwardBy(30);
    environment.runUntilIdle();
    EXPECT_EQ(first, 3);
}

TEST(ZADSchedulerTest, ASchedulerLetGoStopsTicking) {
    TaskEnvironment environment;
    int ticks = 0;
    {
        auto scheduler = ZADScheduler::initWithInterval(1);
        scheduler->taskIDScheduledOnQueueBlock(dispatch_get_main_queue(), [&] { ++ticks; });
        scheduler->start();
        // One tick happens inside this scope; once the scheduler is released here, no further
        // ticks happen.
        environment.fastForwardBy(1);
    }
    environment.fastForwardBy(5);
    EXPECT_EQ(ticks, 1);
}

} // namespace
