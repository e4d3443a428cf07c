// A deadline on the mock clock: it acts once when its time has passed, a new start waits
// the whole time again, and a stop, or the deadline's own end, makes it act never.
#include "ads/base/ZADDeadline.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DeadlineTest, ItActsOnceWhenItsTimeHasPassedUnlessRestartedOrStopped) {
    TaskEnvironment environment;
    int passed = 0;
    auto deadline = std::make_unique<ZADDeadline>();
    const auto start = [&] { deadline->startWithIntervalAction(10, [&] { ++passed; }); };

    start();
    environment.fastForwardBy(9.9);
    EXPECT_EQ(passed, 0);
    environment.fastForwardBy(0.1);
    EXPECT_EQ(passed, 1);
    environment.fastForwardBy(30);
    EXPECT_EQ(passed, 1);

    start();
    environment.fastForwardBy(6);
    start();
    environment.fastForwardBy(6);
    EXPECT_EQ(passed, 1);
    environment.fastForwardBy(4);
    EXPECT_EQ(passed, 2);

    start();
    deadline->stop();
    start();
    deadline.reset();
    environment.fastForwardBy(30);
    EXPECT_EQ(passed, 2);
}

} // namespace
