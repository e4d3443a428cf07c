// A handler still to come: it takes its messages, logs them, and a page that sends them
// without end does not fill the log.
#include "ads/render/zmsg/ZADUnavailableZMSGHandler.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

TEST(UnavailableZMSGHandlerTest, ItsMessagesAreTakenAndLoggedWithinTheCap) {
    TaskEnvironment environment;
    CapturedLog log;
    auto handler = ZADUnavailableZMSGHandler::initWithNameMessages("ZADLater", {"a", "b"});
    const size_t cap = ZADUnavailableZMSGHandler::kMaximumLogLinesPerPeriod;
    for (size_t i = 0; i < cap * 5; ++i) {
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters(i % 2 ? "a" : "b", {}), nullptr));
    }
    EXPECT_FALSE(handler->handleNotificationAdView(ZADNotification::initWithNameParameters("c", {}),
                                                   nullptr));
    ASSERT_EQ(log.lines().size(), cap + 1);
    EXPECT_THAT(log.lines().front(), HasSubstr("ZADLater: refused the message b"));
    EXPECT_THAT(log.lines().back(), HasSubstr("ZADLater: refused: already"));

    environment.fastForwardBy(ZADUnavailableZMSGHandler::kLogPeriod);
    handler->handleNotificationAdView(ZADNotification::initWithNameParameters("a", {}), nullptr);
    EXPECT_EQ(log.lines().size(), cap + 3);
}

} // namespace
