/*
 * Checks the weak-target timer helper on the test environment's mock clock: the block runs once
 * the interval has passed and receives the timer that fired, and the timer does not keep the owner
 * the block captured weakly. A one-shot timer becomes invalid after its single fire, the tolerance
 * is set only when positive, and a target with no block ignores a fire.
 */
#include "ads/base/NSTimer+ZADWeakTargetAdditions.h"

#include "ads/base/ZADBlockTimerTarget.h"
#include "platform/base/NSRunLoop.h"
#include "platform/foundation/NSTimer.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ZADWeakTargetAdditions::zad_scheduledTimerWithTimeIntervalRepeatsToleranceBlock;

// An owner as the engine writes one: it keeps its timer and is captured weakly by it.
struct Owner {
    // The owner holds the timer strongly while the block sees the owner only through a weak
    // pointer.
    std::shared_ptr<NSTimer> timer;
    int fired = 0;
};

TEST(ZADWeakTargetTimerTest, FiresOnTheMainRunLoopWithoutKeepingItsOwner) {
    TaskEnvironment environment;
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> weakOwner = owner;
    int firedWithoutOwner = 0;
    std::shared_ptr<NSTimer> firedTimer;
    owner->timer = zad_scheduledTimerWithTimeIntervalRepeatsToleranceBlock(
        60, true, 0,
        [weakOwner, &firedWithoutOwner, &firedTimer](const std::shared_ptr<NSTimer>& timer) {
            firedTimer = timer;
            if (auto strong = weakOwner.lock()) {
                ++strong->fired;
            } else {
                ++firedWithoutOwner;
            }
        });
    // This copy outlives the owner, so the timer can still be invalidated after owner.reset().
    auto timer = owner->timer;
    // 59.9 s is just short of the 60 s interval; the next 0.1 s reaches it and fires once.
    environment.fastForwardBy(59.9);
    EXPECT_EQ(owner->fired, 0);
    environment.fastForwardBy(0.1);
    EXPECT_EQ(owner->fired, 1);
    EXPECT_EQ(firedTimer, timer) << "the block is handed the timer that fired";

    // Dropping the owner frees it although its repeating timer is still scheduled; the
    // timer goes on firing and finds no owner, until someone invalidates it.
    owner.reset();
    EXPECT_TRUE(weakOwner.expired());
    // The owner goes at 60 s; moving on to 180 s passes the fires at 120 and 180, two with no
    // owner.
    environment.fastForwardBy(120);
    EXPECT_EQ(firedWithoutOwner, 2);
    timer->invalidate();
    // Once invalidated, nothing fires, and the main run loop holds no timers at all.
    environment.fastForwardBy(600);
    EXPECT_EQ(firedWithoutOwner, 2);
    EXPECT_EQ(NSRunLoop::mainRunLoop().timerCount(), 0u);
}

TEST(ZADWeakTargetTimerTest, OneShotFiresOnceAndToleranceIsSetOnlyWhenPositive) {
    TaskEnvironment environment;
    struct Case {
        double tolerance;
        double expected;
    };
    // A negative tolerance is treated like zero.
    for (const Case& c : {Case{0, 0}, Case{-1, 0}, Case{0.5, 0.5}}) {
        int fired = 0;
        auto timer = zad_scheduledTimerWithTimeIntervalRepeatsToleranceBlock(
            2, false, c.tolerance, [&fired](const std::shared_ptr<NSTimer>&) { ++fired; });
        EXPECT_EQ(timer->tolerance(), c.expected) << c.tolerance;
        // 10 s spans five 2 s intervals, yet a non-repeating timer fires only once and is then
        // invalid.
        environment.fastForwardBy(10);
        EXPECT_EQ(fired, 1);
        EXPECT_FALSE(timer->isValid());
    }
}

TEST(ZADWeakTargetTimerTest, TargetWithoutBlockDoesNothing) {
    TaskEnvironment environment;
    auto target = ZADBlockTimerTarget::init();
    auto timer = NSTimer::timerWithTimeIntervalRepeatsBlock(1, false, nullptr);
    // Before setBlock the fire reaches no block, so handed stays null; afterwards the block is
    // given the very timer passed in.
    target->timerFired(timer);
    std::shared_ptr<NSTimer> handed;
    target->setBlock([&handed](const std::shared_ptr<NSTimer>& fired) { handed = fired; });
    target->timerFired(timer);
    EXPECT_EQ(handed, timer);
}

} // namespace
