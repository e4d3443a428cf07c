// Handlers holding messages back until the ad is ready: what they take, in which order
// they hand it over, and how many they keep.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/zmsg/ZADZMSGHandler.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/RecordingZMSGHandler.h"
#include "tests/support/ads/render/ScriptedAdView.h"

#include <gmock/gmock.h>

#include <set>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The recording handler "h" claims "m" and "n" and writes "h:<name> i=<i>" to the journal for each
// message handed over. The "i" parameter tags messages so the buffer's order can be read back.
class ZMSGHandlerBufferTest : public ::testing::Test {
protected:
    std::shared_ptr<ZADNotification> message(const std::string& name, int i) {
        return ZADNotification::initWithNameParameters(name, {{"i", std::to_string(i)}});
    }
    // Lists the "i" tags of the buffered messages, oldest first.
    std::vector<std::string> heldIndices() const {
        std::vector<std::string> indices;
        for (const auto& [notification, adView] : handler->bufferedNotifications()) {
            indices.push_back(notification->parameters().at("i"));
        }
        return indices;
    }

    TaskEnvironment environment;
    ScriptedAdView page;
    std::shared_ptr<ZADAdView>& adView = page.adView;
    std::shared_ptr<std::vector<std::string>> journal =
        std::make_shared<std::vector<std::string>>();
    std::shared_ptr<RecordingZMSGHandler> handler =
        std::make_shared<RecordingZMSGHandler>("h", std::vector<std::string>{"m", "n"}, journal);
};

TEST_F(ZMSGHandlerBufferTest, AHeldMessageIsTakenAndHandedOverInOrderOnceWanted) {
    std::set<std::string> wanted;
    // holdBack is asked per message: true keeps it in the buffer, false lets it through. Here a
    // message is held until its name is wanted.
    handler->holdBack = [&wanted](const ZADNotification& n) { return !wanted.contains(n.name()); };
    EXPECT_TRUE(handler->handleNotificationAdView(message("m", 1), adView));
    EXPECT_TRUE(handler->handleNotificationAdView(message("n", 2), adView));
    EXPECT_TRUE(handler->handleNotificationAdView(message("m", 3), adView));
    // An unclaimed name is refused and never buffered.
    EXPECT_FALSE(handler->handleNotificationAdView(message("other", 4), adView));
    EXPECT_THAT(*journal, IsEmpty());

    // A flush while nothing is wanted keeps every message, in its place.
    handler->flushBuffer();
    EXPECT_THAT(heldIndices(), ElementsAre("1", "2", "3"));

    wanted = {"m"};
    // Only the held messages now wanted leave, in arrival order. Message 2 stays, still the only
    // one waiting.
    handler->flushBuffer();
    EXPECT_THAT(*journal, ElementsAre("h:m i=1", "h:m i=3"));
    EXPECT_THAT(heldIndices(), ElementsAre("2"));
}

// The buffer must not keep an ad view alive. Resetting the test's only reference ends it, and the
// flush drops its message instead of handing it over.
TEST_F(ZMSGHandlerBufferTest, AMessageForAnAdViewThatHasGoneIsDroppedAtTheFlush) {
    bool hold = true;
    handler->holdBack = [&hold](const ZADNotification&) { return hold; };
    auto other = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50));
    handler->handleNotificationAdView(message("m", 1), other);
    handler->handleNotificationAdView(message("m", 2), adView);
    other.reset();
    hold = false;
    handler->flushBuffer();
    EXPECT_THAT(*journal, ElementsAre("h:m i=2"));
}

// Once the buffer is full, later messages are still claimed but dropped. The oldest messages are
// kept: tags 0 through capacity-1. The logCap*10 drops write only logCap lines and one refusal
// line.
TEST_F(ZMSGHandlerBufferTest, OnlyTheCappedNumberOfMessagesWaitTheRestAreDroppedAndLogged) {
    CapturedLog log;
    handler->holdBack = [](const ZADNotification&) { return true; };
    const size_t logCap = ZADZMSGHandler::kMaximumDropLogLinesPerPeriod;
    const size_t dropped = logCap * 10;
    const size_t sent = ZADZMSGHandler::kMaximumBufferedNotifications + dropped;
    for (size_t i = 0; i < sent; ++i) {
        EXPECT_TRUE(handler->handleNotificationAdView(message("m", static_cast<int>(i)), adView));
    }
    ASSERT_EQ(handler->bufferedNotifications().size(),
              ZADZMSGHandler::kMaximumBufferedNotifications);
    EXPECT_EQ(heldIndices().front(), "0");
    EXPECT_EQ(heldIndices().back(),
              std::to_string(ZADZMSGHandler::kMaximumBufferedNotifications - 1));
    // A flood of drops writes only so many lines, and one that says the rest were refused.
    ASSERT_EQ(log.lines().size(), logCap + 1);
    EXPECT_THAT(log.lines()[0], HasSubstr("dropped the message m"));
    EXPECT_THAT(log.lines()[logCap], HasSubstr("refused"));
    // The next period logs again, first telling how many lines were refused.
    environment.fastForwardBy(ZADZMSGHandler::kDropLogPeriod);
    // The buffer is still full, so this message is dropped too. That adds a count line,
    // dropped-logCap refused lines, followed by its own drop line.
    EXPECT_TRUE(handler->handleNotificationAdView(message("m", 0), adView));
    ASSERT_EQ(log.lines().size(), logCap + 3);
    EXPECT_THAT(log.lines()[logCap + 1],
                HasSubstr(std::to_string(dropped - logCap) + " were refused"));
    EXPECT_THAT(log.lines()[logCap + 2], HasSubstr("dropped the message m"));
}

} // namespace
