// The page's rewarded-video messages: the video's start and the grants the ad view's
// delegate hears, grants a page cannot count (no kind, no finite amount, a negative
// one) refused, and grants without a delegate dropped with a log line.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/public/ZADAdReward.h"
#include "ads/render/video/ZADRewardBasedVideoAdZMSGHandler.h"
#include "ads/render/video/ZADRewardBasedVideoAdZMSGHandlerDelegate.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/ScriptedAdView.h"

#include <gmock/gmock.h>

#include <sstream>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Records each delegate call as one string, in order, so a test can compare the whole sequence it
// heard.
class RecordingRewardDelegate : public ZADRewardBasedVideoAdZMSGHandlerDelegate {
public:
    void rewardBasedVideoAdZMSGHandlerDidReceiveStartVideoNotification(
        ZADRewardBasedVideoAdZMSGHandler&) override {
        heard.push_back("start");
    }
    void rewardBasedVideoAdZMSGHandlerDidReceiveRewardNotificationWithRewardItem(
        ZADRewardBasedVideoAdZMSGHandler&, const std::shared_ptr<ZADAdReward>& reward) override {
        std::ostringstream text;
        // The stream's default format prints 10.0 as "10" and 100.0 as "100", so the expected
        // strings carry no decimals.
        text << reward->type() << " " << reward->amount();
        heard.push_back(text.str());
    }

    std::vector<std::string> heard;
};

class RewardBasedVideoAdZMSGHandlerTest : public ::testing::Test {
protected:
    // Every test starts with the recording delegate set on the ad view; the last test removes it
    // and then sets it again.
    void SetUp() override { page.adView->setRewardBasedVideoAdZMSGHandlerDelegate(delegate); }
    // Every message here is expected to return true, including refused grants and unknown actions,
    // so a true return does not mean anything was granted.
    void send(ZADNotification::Parameters parameters) {
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("reward", std::move(parameters)), page.adView));
    }

    TaskEnvironment environment;
    ScriptedAdView page;
    std::shared_ptr<RecordingRewardDelegate> delegate = std::make_shared<RecordingRewardDelegate>();
    std::shared_ptr<ZADRewardBasedVideoAdZMSGHandler> handler =
        ZADRewardBasedVideoAdZMSGHandler::init();
};

// Amounts arrive as text. Surrounding spaces are allowed, "1e2" counts as 100, and "0" is still a
// grant. A "skip" action or a missing action grants nothing, even with a kind and an amount
// present.
TEST_F(RewardBasedVideoAdZMSGHandlerTest, TheVideosStartAndCountableGrantsReachTheDelegate) {
    struct Case {
        ZADNotification::Parameters parameters;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {{{"action", "video_start"}}, {"start"}},
        {{{"action", "grant"}, {"type", "coins"}, {"amount", "10"}}, {"coins 10"}},
        {{{"action", "grant"}, {"type", "lives"}, {"amount", " 2.5 "}}, {"lives 2.5"}},
        {{{"action", "grant"}, {"type", "coins"}, {"amount", "1e2"}}, {"coins 100"}},
        {{{"action", "grant"}, {"type", "coins"}, {"amount", "0"}}, {"coins 0"}},
        {{{"action", "skip"}, {"type", "coins"}, {"amount", "10"}}, {}},
        {{{"type", "coins"}, {"amount", "10"}}, {}},
    };
    for (const auto& c : cases) {
        // Cleared before each case so that ElementsAreArray sees only that message's calls.
        delegate->heard.clear();
        send(c.parameters);
        EXPECT_THAT(delegate->heard, ElementsAreArray(c.heard))
            << ::testing::PrintToString(c.parameters);
    }
}

// Each case must also log "grants nothing". Refused are text that is not plainly a decimal number
// ("12abc", "0x10", "1..2"), values that are not finite ("1e999" overflows a double), and negative
// amounts.
TEST_F(RewardBasedVideoAdZMSGHandlerTest, AGrantWithoutAKindOrAFiniteAmountGrantsNothing) {
    const ZADNotification::Parameters cases[] = {
        {{"action", "grant"}, {"amount", "10"}},
        {{"action", "grant"}, {"type", ""}, {"amount", "10"}},
        {{"action", "grant"}, {"type", "coins"}},
        {{"action", "grant"}, {"type", "coins"}, {"amount", ""}},
        {{"action", "grant"}, {"type", "coins"}, {"amount", "ten"}},
        {{"action", "grant"}, {"type", "coins"}, {"amount", "12abc"}},
        {{"action", "grant"}, {"type", "coins"}, {"amount", "nan"}},
        {{"action", "grant"}, {"type", "coins"}, {"amount", "inf"}},
        {{"action", "grant"}, {"type", "coins"}, {"amount", "1e999"}},
        {{"action", "grant"}, {"type", "coins"}, {"amount", "0x10"}},
        {{"action", "grant"}, {"type", "coins"}, {"amount", "1..2"}},
        {{"action", "grant"}, {"type", "coins"}, {"amount", "-1"}},
        {{"action", "grant"}, {"type", "coins"}, {"amount", "-0.5"}},
    };
    for (const auto& parameters : cases) {
        // A fresh capture for each case, so the log match comes from that case's message alone.
        CapturedLog log;
        send(parameters);
        EXPECT_THAT(delegate->heard, IsEmpty()) << ::testing::PrintToString(parameters);
        EXPECT_THAT(log.lines(), Contains(HasSubstr("grants nothing")))
            << ::testing::PrintToString(parameters);
    }
}

// A grant no one can count is dropped, and says so in the log; it is not kept for a
// delegate that comes later.
TEST_F(RewardBasedVideoAdZMSGHandlerTest, WithoutADelegateAGrantGoesNowhere) {
    // An empty delegate: the grant below has no one to receive it.
    page.adView->setRewardBasedVideoAdZMSGHandlerDelegate({});
    CapturedLog log;
    send({{"action", "grant"}, {"type", "coins"}, {"amount", "10"}});
    send({{"action", "video_start"}});
    // A null ad view is accepted and still returns true. The log must hold exactly one line, so
    // only the grant logs; neither video start does, whether sent through the view or with no
    // view.
    EXPECT_TRUE(handler->handleNotificationAdView(
        ZADNotification::initWithNameParameters("reward", {{"action", "video_start"}}), nullptr));
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("a grant no one counts is dropped")));

    // With the delegate back, only the new start arrives, which shows the earlier grant and start
    // were not kept for it.
    page.adView->setRewardBasedVideoAdZMSGHandlerDelegate(delegate);
    send({{"action", "video_start"}});
    EXPECT_THAT(delegate->heard, ElementsAre("start"));
}

} // namespace
