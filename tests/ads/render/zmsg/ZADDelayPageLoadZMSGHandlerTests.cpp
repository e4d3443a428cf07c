// The page-load delay's count: what its delegate hears for each sequence of the page's
// messages, and that the count never goes below 0 nor outlives a cancel.
#include "ads/render/zmsg/ZADDelayLoadDelegate.h"
#include "ads/render/zmsg/ZADDelayPageLoadZMSGHandler.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Records each count change as "old->new" and each cancel as "cancel", in the order they were
// heard.
class RecordingDelayLoadDelegate : public ZADDelayLoadDelegate {
public:
    void loadHandlerDidChangeDelayFromTo(ZADZMSGHandler&, int64_t oldDelay,
                                         int64_t newDelay) override {
        heard.push_back(std::to_string(oldDelay) + "->" + std::to_string(newDelay));
    }
    void loadHandlerDidCancel(ZADZMSGHandler&) override { heard.push_back("cancel"); }

    std::vector<std::string> heard;
};

// A key's presence counts, not its value: a start with an empty value still starts. A stop at 0
// changes nothing and is not reported. A cancel resets the count to 0 and drops the delegate, so
// in {start, start, cancel, start} the last start brings the count to 1 unheard. When one message
// has both start and stop, only start applies.
TEST(DelayPageLoadZMSGHandlerTest, TheDelegateHearsEachEffectiveChangeOfTheCount) {
    const ZADNotification::Parameters start{{"start", ""}};
    const ZADNotification::Parameters stop{{"stop", "1"}};
    const ZADNotification::Parameters cancel{{"cancel", "1"}};
    struct Case {
        const char* name;
        std::vector<ZADNotification::Parameters> messages;
        std::vector<std::string> heard;
        int64_t count;
    };
    const Case cases[] = {
        {"start, start, stop", {start, start, stop}, {"0->1", "1->2", "2->1"}, 1},
        {"a stop at 0 is ignored", {stop, start, stop, stop}, {"0->1", "1->0"}, 0},
        // After a cancel the delegate is gone: a later start is counted but not told.
        {"a cancel ends all delays", {start, start, cancel, start}, {"0->1", "1->2", "cancel"}, 1},
        {"start wins over stop in one message", {{{"start", "1"}, {"stop", "1"}}}, {"0->1"}, 1},
        {"none of the three", {{}, {{"begin", "1"}}}, {}, 0},
    };
    for (const auto& c : cases) {
        // A fresh environment per case, so tasks queued by one case never run in another.
        TaskEnvironment environment;
        auto delegate = std::make_shared<RecordingDelayLoadDelegate>();
        auto handler = ZADDelayPageLoadZMSGHandler::initWithDelegate(delegate);
        for (const auto& parameters : c.messages) {
            // Each delayPageLoaded message is claimed, even one with none of the three keys, and
            // no ad view is needed.
            EXPECT_TRUE(handler->handleNotificationAdView(
                ZADNotification::initWithNameParameters("delayPageLoaded", parameters), nullptr));
        }
        // The count moves on the main queue.
        EXPECT_THAT(delegate->heard, IsEmpty()) << c.name;
        environment.runUntilIdle();
        EXPECT_THAT(delegate->heard, ElementsAreArray(c.heard)) << c.name;
        EXPECT_EQ(handler->delayCount(), c.count) << c.name;
    }
}

// A handler made without a delegate still moves the count when the queued start runs.
TEST(DelayPageLoadZMSGHandlerTest, WithoutADelegateTheCountStillMoves) {
    TaskEnvironment environment;
    auto handler = ZADDelayPageLoadZMSGHandler::init();
    handler->handleNotificationAdView(
        ZADNotification::initWithNameParameters("delayPageLoaded", {{"start", "1"}}), nullptr);
    environment.runUntilIdle();
    EXPECT_EQ(handler->delayCount(), 1);
}

} // namespace
