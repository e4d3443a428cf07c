// The slot's reload timer on the mock clock: when it may run (an interval below a second
// is none), one firing per start, and nothing after it is stopped or gone.
#include "ads/core/slot/ZADSlotReloadTimer.h"

#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh mock clock and a timer whose action only counts firings in `fired`.
// Members are built in declaration order, so `environment` and `fired` already exist when the
// lambda capturing `this` is made, and they are destroyed after the timer.
class SlotReloadTimerTest : public ::testing::Test {
public:
    TaskEnvironment environment;
    int fired = 0;
    std::shared_ptr<ZADSlotReloadTimer> timer =
        ZADSlotReloadTimer::initWithAction([this] { ++fired; });
};

TEST_F(SlotReloadTimerTest, ItRunsOnlyForAReloadableSlotThatHasAskedWithAnInterval) {
    struct Case {
        bool reloadable;
        bool slotHasRequested;
        double interval;
        bool runs;
    };
    // The 0.5 and 1 rows mark the edge: an interval below a second never schedules, while exactly
    // one second does. Each other row drops one condition from the first.
    const Case cases[] = {
        {true, true, 60, true},   {false, true, 60, false}, {true, false, 60, false},
        {true, true, 0.5, false}, {true, true, 1, true},
    };
    // Read before any setter runs, so this checks the value a new timer starts with.
    EXPECT_DOUBLE_EQ(timer->interval(), ZADSlotReloadTimer::kDefaultInterval);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reloadable " << c.reloadable << ", requested "
                                        << c.slotHasRequested << ", interval " << c.interval);
        // The fixture is shared across the loop, so the counter is reset for each case.
        fired = 0;
        timer->setReloadable(c.reloadable);
        timer->setInterval(c.interval);
        timer->scheduleIfAllowed(c.slotHasRequested);
        EXPECT_EQ(timer->isScheduled(), c.runs);
        // Waiting one second past the interval, for example 61 for 60, is enough to cover the
        // deadline. For rows that never ran it shows that nothing is pending either.
        environment.fastForwardBy(c.interval + 1);
        EXPECT_EQ(fired, c.runs ? 1 : 0);
        // Whether it fired once or never started, the timer is idle again. The next row therefore
        // starts from a clean state.
        EXPECT_FALSE(timer->isScheduled());
    }
}

TEST_F(SlotReloadTimerTest, ARestartWaitsAWholeIntervalAgainAndAStopOrItsEndFiresNothing) {
    timer->setReloadable(true);
    timer->setInterval(10);
    timer->scheduleIfAllowed(true);
    environment.fastForwardBy(6);
    // A restart 6 seconds into a 10-second interval waits a full 10 again. Nothing fires at 12
    // seconds in total, and the single firing comes at 16.
    timer->scheduleIfAllowed(true);
    environment.fastForwardBy(6);
    EXPECT_EQ(fired, 0);
    environment.fastForwardBy(4);
    EXPECT_EQ(fired, 1);

    // Not reloadable any more: a restart only stops it.
    timer->scheduleIfAllowed(true);
    timer->setReloadable(false);
    timer->scheduleIfAllowed(true);
    // Twenty seconds pass without a firing, so the start scheduled just before the switch was
    // cancelled as well.
    environment.fastForwardBy(20);
    EXPECT_EQ(fired, 1);

    timer->setReloadable(true);
    timer->scheduleIfAllowed(true);
    // Stopping cancels a pending firing even though the timer is still reloadable.
    timer->stop();
    environment.fastForwardBy(20);
    EXPECT_EQ(fired, 1);

    timer->scheduleIfAllowed(true);
    // Destroying the timer while it is scheduled means the counting action never runs afterwards.
    timer.reset();
    environment.fastForwardBy(20);
    EXPECT_EQ(fired, 1);
}

} // namespace
