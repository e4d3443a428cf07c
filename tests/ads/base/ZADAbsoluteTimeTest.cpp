/*
 * Tests the monotonic millisecond clock on the mock clock of TaskEnvironment. The first reading is
 * always 1, and later readings add the whole milliseconds that have passed since then.
 * absoluteTimeInMilliseconds gives the same count as an NSNumber. Threads that take the first
 * reading at the same moment all get the same start.
 */
#include "ads/base/ZADAbsoluteTime.h"

#include "platform/foundation/NSNumber.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(ZADAbsoluteTimeTest, CountsMillisecondsFromTheFirstReadingWhichIsOne) {
    TaskEnvironment environment;
    // Time that passed before the clock's first use does not count.
    environment.fastForwardBy(100);
    EXPECT_EQ(ZADMonotonicTimeInMilliseconds(), 1u);
    EXPECT_EQ(ZADMonotonicTimeInMilliseconds(), 1u);
    environment.fastForwardBy(0.25);
    // 0.25 s after the first reading is 250 ms, so the reading is 1 + 250 = 251.
    EXPECT_EQ(ZADMonotonicTimeInMilliseconds(), 251u);
    // Parts of a millisecond are cut, not rounded.
    environment.fastForwardBy(0.0019);
    // 0.0019 s is 1.9 ms, which is cut to 1, so 251 + 1 = 252.
    EXPECT_EQ(ZADMonotonicTimeInMilliseconds(), 252u);
    environment.fastForwardBy(3600);
    // 3600 s adds 3,600,000 ms to 252.
    EXPECT_EQ(ZADAbsoluteTime::absoluteTimeInMilliseconds()->unsignedLongLongValue(), 3600252u);
}

TEST(ZADAbsoluteTimeTest, ThreadsReadingFirstAtOnceAgreeOnTheStart) {
    TaskEnvironment environment;
    std::vector<uint64_t> first(8);
    std::vector<std::thread> threads;
    for (auto& reading : first) {
        threads.emplace_back([&reading] { reading = ZADMonotonicTimeInMilliseconds(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Every one of the 8 first readings is 1, so the threads share one start.
    EXPECT_EQ(first, std::vector<uint64_t>(8, 1));
    environment.fastForwardBy(2);
    // 2 s after that shared start reads 1 + 2000.
    EXPECT_EQ(ZADMonotonicTimeInMilliseconds(), 2001u);
}

} // namespace
