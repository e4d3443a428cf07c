// The rate limiter: how many events each period admits, when a period ends, and that
// refusals are logged once per period and summed up after it.
#include "ads/base/ZADRateLimiter.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

TEST(RateLimiterTest, EachPeriodAdmitsItsMaximumAndLogsItsRefusalsOnce) {
    TaskEnvironment environment;
    CapturedLog log;
    ZADRateLimiter limiter("links", 3, 10);
    const auto admitted = [&](int attempts) {
        int count = 0;
        for (int i = 0; i < attempts; ++i) {
            count += limiter.admit() ? 1 : 0;
        }
        return count;
    };

    EXPECT_EQ(admitted(1), 1);
    environment.fastForwardBy(5);
    // The period began with the first event: 5 s later it still holds.
    EXPECT_EQ(admitted(100), 2);
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("links: refused: already 3 in 10 s")));

    environment.fastForwardBy(5);
    EXPECT_EQ(admitted(4), 3);
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("refused: already 3"),
                                         HasSubstr("links: 98 were refused in the period before"),
                                         HasSubstr("refused: already 3")));

    // A quiet time ends the period; the next event starts a fresh one.
    environment.fastForwardBy(60);
    EXPECT_EQ(admitted(3), 3);
    EXPECT_EQ(log.lines().size(), 4u);
}

TEST(RateLimiterTest, AMaximumOfNoneRefusesEverything) {
    TaskEnvironment environment;
    CapturedLog log;
    ZADRateLimiter limiter("nothing", 0, 1);
    EXPECT_FALSE(limiter.admit());
    EXPECT_FALSE(limiter.admit());
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
