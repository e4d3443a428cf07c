// The wait tests of the real engine stand on: its answer is what its loop saw, not a second
// look at a condition that may have moved on since (a count of pages still running).
#include "tests/support/webkit/MainContextWait.h"

#include <gtest/gtest.h>

namespace {

TEST(MainContextWaitTest, TheAnswerIsWhatTheLoopSaw) {
    // True once, as an event seen in passing is; false whenever asked after.
    int asked = 0;
    const auto seenOnce = [&] { return ++asked == 2; };
    EXPECT_TRUE(turnMainContextUntil(seenOnce, 5));
    EXPECT_EQ(asked, 2);
    int never = 0;
    EXPECT_FALSE(turnMainContextUntil([&] { return ++never < 0; }, 0.2));
}

} // namespace
