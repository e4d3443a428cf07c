#include "platform/foundation/ThrottledLog.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

// A flood of lines within a period leaves the first; the next period's first says how many
// were left out; the rest is told when the log goes.
TEST(ThrottledLogTest, WritesTheFirstLineOfEachPeriodAndCountsTheRest) {
    TaskEnvironment environment;
    CapturedLog captured;
    {
        ThrottledLog log("page", 10);
        for (int i = 0; i < 1000; ++i) {
            log.write("line " + std::to_string(i));
        }
        environment.mockClock().advance(9.9);
        log.write("still within");
        environment.mockClock().advance(0.1);
        log.write("next period");
        environment.mockClock().advance(60);
        log.write("alone");
        log.write("left out");
    }
    EXPECT_THAT(captured.lines(), ElementsAre("line 0", "next period (after 1000 not logged)",
                                              "alone", "page: 1 more not logged"));
}

} // namespace
