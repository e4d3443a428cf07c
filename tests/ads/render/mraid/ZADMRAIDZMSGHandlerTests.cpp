// The page's rich-media messages: which opener call each "mraid" sub-action becomes, the
// caps on a page that floods them (and the errors it hears), a resize flood followed to its
// last size, the orientations "setOrientationProperties" gives a
// full-screen ad (and its error), "mraidLoaded" heard only from the slot's own ad view, and
// the fields a calendar event is read with.
#include "ads/core/ZADAd.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewDelegate.h"
#include "ads/render/mraid/ZADMRAIDCalendarProperties.h"
#include "ads/render/mraid/ZADMRAIDZMSGHandler.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ads/render/AppOpeningLimiter.h"
#include "tests/support/ads/render/FullScreenStage.h"
#include "tests/support/ads/render/MRAIDErrorRecorder.h"
#include "tests/support/ads/render/RecordingOpener.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class MRAIDZMSGHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ad is loaded before the opener is handed the slot's ad-view events, so the opener is
        // tied to a slot that already holds a ready ad.
        stage->loadReadyAd(environment);
        opener->setSlot(stage->slot->adViewEvents());
    }
    // Clears the recorded calls first, so the returned list holds only the calls this one message
    // made before returning; calls a timer makes later are not in it. It also expects the handler
    // to take every message, including empty parameters and unknown sub-actions. No ad view is
    // passed unless one is given.
    std::vector<std::string> send(const std::string& message,
                                  const ZADZMSGHandler::Parameters& parameters,
                                  const std::shared_ptr<ZADAdView>& adView = nullptr) {
        opener->calls.clear();
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters(message, parameters), adView));
        return opener->calls;
    }

    TaskEnvironment environment;
    std::shared_ptr<FullScreenStage> stage = std::make_shared<FullScreenStage>();
    std::shared_ptr<RecordingOpener> opener = RecordingOpener::init();
    std::shared_ptr<ZADRateLimiter> appOpeningLimiter = makeAppOpeningLimiter();
    // The handler shares this limiter with the tests, so draining it with admit() leaves the
    // handler no room either.
    std::shared_ptr<ZADMRAIDZMSGHandler> handler =
        ZADMRAIDZMSGHandler::initWithOpenerAppOpeningLimiter(opener, appOpeningLimiter);
};

// Each case maps the parameters sent to the calls the opener should get. A resize with only a
// width still reaches the opener, shown as "resize (null)", just as a storePicture without "iurl"
// is. "playVideo" and an empty message make no call.
TEST_F(MRAIDZMSGHandlerTest, EachSubActionBecomesItsOpenerCall) {
    const struct {
        ZADZMSGHandler::Parameters parameters;
        std::vector<std::string> calls;
    } cases[] = {
        {{{"a", "resize"},
          {"width", "300"},
          {"height", "250"},
          {"offsetX", "-10"},
          {"offsetY", "5"},
          {"customClosePosition", "bottom-left"},
          {"allowOffscreen", "true"}},
         {"resize {width: 300, height: 250, offsetX: -10, offsetY: 5, customClosePosition: "
          "bottom-left, "
          "allowOffscreen: YES}"}},
        {{{"a", "resize"}, {"width", "300"}}, {"resize (null)"}},
        {{{"a", "storePicture"}, {"iurl", "https://ads.test/p.png"}},
         {"picture https://ads.test/p.png"}},
        {{{"a", "storePicture"}}, {"picture (null)"}},
        {{{"a", "createCalendarEvent"}, {"description", "Sale"}, {"start", "x"}},
         {"calendar a=createCalendarEvent description=Sale start=x"}},
        {{{"a", "playVideo"}}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // Labels a failure with the first parameter's value, or with nothing for the empty case.
        EXPECT_EQ(send("mraid", c.parameters), c.calls)
            << (c.parameters.empty() ? "" : c.parameters.begin()->second);
        // A full opening period between cases keeps the picture and calendar openings of earlier
        // cases from counting against later ones.
        environment.fastForwardBy(ZADAdViewDelegate::kAppOpeningPeriod);
    }
}

// Pictures and events share the delegate's cap on openings: a page cannot loop, and it hears
// of each call refused.
TEST_F(MRAIDZMSGHandlerTest, AFloodOfPicturesAndEventsIsCappedAndEachRefusalHeard) {
    auto recorder = std::make_shared<MRAIDErrorRecorder>();
    // The recorder collects the error strings the ad's page is sent.
    stage->slot->ad()->setMRAIDEventHandler(recorder);
    const size_t cap = ZADAdViewDelegate::kMaximumAppOpeningsPerPeriod;
    for (const std::string action : {"storePicture", "createCalendarEvent"}) {
        SCOPED_TRACE(action);
        // Each action starts in a fresh period, so its count is not touched by the other action's
        // openings.
        environment.fastForwardBy(ZADAdViewDelegate::kAppOpeningPeriod);
        recorder->errors.clear();
        size_t calls = 0;
        // Three times the cap is sent. The first cap calls get through and the other two-thirds
        // are refused, each with an error. With a cap of 5, that is 15 sends, 5 calls and 10
        // errors of the form "storePicture: " plus the message.
        for (size_t i = 0; i < cap * 3; ++i) {
            calls += send("mraid", {{"a", action}}).size();
        }
        EXPECT_EQ(calls, cap);
        EXPECT_EQ(
            recorder->errors,
            std::vector<std::string>(cap * 2, action + ": " + ZADOpener::kTooManyOpeningsMessage));
    }
    // Orientation properties open nothing and are not counted.
    EXPECT_FALSE(appOpeningLimiter->admit());
    // With the limiter already full this period, the handler must still take the message; send
    // checks that.
    send("mraid", {{"a", "setOrientationProperties"}});
}

// A resize stays inside the ad: a burst of 40, 25 ms apart, after the page used up its
// openings, is followed step by step up to the last size asked for, with no error and no
// opening counted.
TEST_F(MRAIDZMSGHandlerTest, AResizeFloodEndsAtTheLastSizeAskedFor) {
    auto recorder = std::make_shared<MRAIDErrorRecorder>();
    stage->slot->ad()->setMRAIDEventHandler(recorder);
    // The empty loop drains the limiter. A resize that counted as an opening would now be refused
    // and heard as an error.
    while (appOpeningLimiter->admit()) {
    }
    // Log lines are captured for the last check.
    CapturedLog log;
    std::vector<std::string> calls;
    // Only the width varies, so each step can be told apart by its width.
    const auto resizeTo = [](int width) {
        return ZADZMSGHandler::Parameters{
            {"a", "resize"},           {"width", std::to_string(width)},
            {"height", "250"},         {"offsetX", "0"},
            {"offsetY", "0"},          {"customClosePosition", "top-right"},
            {"allowOffscreen", "true"}};
    };
    // 40 sends, 0.025 s apart, make one second of sends. The bound on steps below is that second
    // divided by kMinimumResizeInterval, plus 2.
    constexpr int kResizes = 40;
    constexpr double kGap = 0.025;
    for (int i = 0; i < kResizes; ++i) {
        // Calls made at once are collected. Clearing, then advancing by the gap, catches the steps
        // run later on a timer.
        const auto atOnce = send("mraid", resizeTo(100 + i));
        calls.insert(calls.end(), atOnce.begin(), atOnce.end());
        opener->calls.clear();
        environment.fastForwardBy(kGap);
        calls.insert(calls.end(), opener->calls.begin(), opener->calls.end());
    }
    opener->calls.clear();
    // One more second lets any pending step run.
    environment.fastForwardBy(1);
    calls.insert(calls.end(), opener->calls.begin(), opener->calls.end());
    ASSERT_FALSE(calls.empty());
    // rfind(prefix, 0) == 0 is a starts-with check: the first step is the first size sent, width
    // 100.
    EXPECT_EQ(calls.front().rfind("resize {width: 100,", 0), 0U) << calls.front();
    // The last step is the last size sent: 100 + 40 - 1 = 139.
    EXPECT_EQ(calls.back().rfind("resize {width: " + std::to_string(100 + kResizes - 1) + ",", 0),
              0U)
        << calls.back();
    // One step in each interval, the first at once.
    EXPECT_LE(calls.size(),
              static_cast<size_t>(kResizes * kGap / ZADMRAIDZMSGHandler::kMinimumResizeInterval) +
                  2);
    EXPECT_THAT(recorder->errors, IsEmpty());
    // No log line may mention app openings, even with the limiter drained.
    EXPECT_FALSE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return line.find("app openings") != std::string::npos;
    }));
}

// Inputs are allowOrientationChange, forceOrientation, the screen's supported mask and the current
// orientation. With allow "true" or force "any", every row expects 30 whatever the screen. Force
// "none" with screen 24 keeps 24. The force names are matched by case, so "Portrait" gives 0.
TEST(MRAIDOrientationMaskTest, PropertiesGiveTheirMask) {
    // The function takes the current orientation as a long, so the enum values are cast.
    constexpr long portrait = static_cast<long>(UIInterfaceOrientation::Portrait);
    constexpr long landscapeLeft = static_cast<long>(UIInterfaceOrientation::LandscapeLeft);
    const struct {
        const char* allow;
        const char* force;
        unsigned screen;
        long current;
        unsigned mask;
    } cases[] = {
        {"true", "landscape", 6, portrait, 30},
        {"true", "none", 0, portrait, 30},
        {"false", "any", 6, portrait, 30},
        {"false", "portrait", 30, landscapeLeft, 6},
        {"false", "landscape", 6, portrait, 24},
        {"false", "none", 24, portrait, 24},
        // Both families, or no wish yet: the current orientation alone.
        {"false", "none", 30, portrait, 2},
        {"false", "none", 26, landscapeLeft, 16},
        {"false", "none", 0, landscapeLeft, 16},
        // Not in the list: no orientation (the screen then keeps its current one).
        {"false", "sideways", 30, portrait, 0},
        {"false", "", 30, portrait, 0},
        {"false", "Portrait", 30, portrait, 0},
    };
    for (const auto& c : cases) {
        // All four inputs are streamed, so a failure names its row.
        EXPECT_EQ(ZADMRAIDZMSGHandler::orientationMaskForPropertiesCurrentOrientation(
                      c.allow, c.force, c.screen, c.current),
                  c.mask)
            << c.allow << " " << c.force << " " << c.screen << " " << c.current;
    }
}

TEST_F(MRAIDZMSGHandlerTest, AFullScreenAdTakesItsOrientationPropertiesAndNeverNone) {
    auto recorder = std::make_shared<MRAIDErrorRecorder>();
    stage->slot->ad()->setMRAIDEventHandler(recorder);
    // A full-screen ad screen built with no ad view. Only a screen like this takes orientation
    // properties.
    auto screen = ZADAdAppViewController::initWithAdView(nullptr);
    // In a banner nothing happens and nothing is reported.
    opener->setViewController(stage->root);
    // The opener's screen here is the stage's root, not a full-screen ad screen. No error is
    // expected.
    send("mraid", {{"a", "setOrientationProperties"}, {"forceOrientation", "landscape"}});
    EXPECT_THAT(recorder->errors, IsEmpty());

    opener->setViewController(screen);
    send("mraid", {{"a", "setOrientationProperties"},
                   {"allowOrientationChange", "false"},
                   {"forceOrientation", "landscape"},
                   {"animationDuration", "0.5"}});
    // 24 is what the table gives for allow "false" with force "landscape" and a portrait current
    // orientation.
    EXPECT_EQ(screen->adOrientations(), 24U);
    EXPECT_TRUE(screen->adOrientationsOverridesLockedOrientation());
    // The duration string "0.5" is read as a number.
    EXPECT_EQ(screen->orientationUpdateAnimationDuration(), 0.5);

    // An orientation outside the list leaves the screen the current one, not none.
    send("mraid", {{"a", "setOrientationProperties"},
                   {"allowOrientationChange", "false"},
                   {"forceOrientation", "sideways"},
                   {"animationDuration", "nonsense"}});
    // The table gives 0 for "sideways"; the screen gets portrait instead. The unreadable duration
    // becomes 0.
    EXPECT_EQ(screen->adOrientations(), UIInterfaceOrientationMaskPortrait);
    EXPECT_EQ(screen->orientationUpdateAnimationDuration(), 0);

    // Without allowOrientationChange the properties are refused with the one error. The mask stays
    // as the previous message left it.
    send("mraid", {{"a", "setOrientationProperties"}, {"forceOrientation", "landscape"}});
    EXPECT_THAT(recorder->errors, ElementsAre("setOrientationProperties: Received invalid "
                                              "orientation properties"));
    EXPECT_EQ(screen->adOrientations(), UIInterfaceOrientationMaskPortrait);
}

TEST_F(MRAIDZMSGHandlerTest, OnlyTheSlotsOwnAdViewTellsItsScriptIsReady) {
    // A separate 320×50 ad view that is not the slot's.
    auto other = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 50));
    send("mraidLoaded", {}, other);
    EXPECT_FALSE(stage->slot->adViewEvents()->isMRAIDEnabled());
    // Only the slot's own ad view, from the rendering, turns MRAID on.
    send("mraidLoaded", {}, ZADSlotRendering::adView(*stage->slot->adViewEvents()));
    EXPECT_TRUE(stage->slot->adViewEvents()->isMRAIDEnabled());
}

TEST(MRAIDCalendarPropertiesTest, DatesAreReadOnlyInTheirOneFormat) {
    const struct {
        const char* text;
        // nullopt means no start time is expected.
        std::optional<double> since1970;
    } cases[] = {
        {"2026-12-24T18:00:00+01:00", 1798131600},
        {"2026-12-24T17:00:00Z", 1798131600},
        {"2026-12-24T12:30:00-04:30", 1798131600},
        {"2026-12-24 17:00:00Z", std::nullopt},
        {"2026-12-24T17:00Z", std::nullopt},
        {"2026-12-24T17:00:00", std::nullopt},
        {"2026-12-24T17:00:00+0100", std::nullopt},
        {"2026-02-30T17:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto properties = ZADMRAIDCalendarProperties::initWithDictionary({{"start", c.text}});
        // A properties object exists even when the start is unreadable; only startTime is absent.
        ASSERT_TRUE(properties);
        if (c.since1970) {
            ASSERT_TRUE(properties->startTime());
            EXPECT_EQ(properties->startTime()->timeIntervalSince1970(), *c.since1970);
        } else {
            EXPECT_FALSE(properties->startTime());
        }
    }
    // With no start but an end, only endTime is read.
    auto whole = ZADMRAIDCalendarProperties::initWithDictionary({{"description", "Winter sale"},
                                                                 {"summary", "All week"},
                                                                 {"location", "Main St"},
                                                                 {"end", "2026-12-24T19:00:00Z"}});
    EXPECT_EQ(whole->eventDescription(), "Winter sale");
    EXPECT_EQ(whole->summary(), "All week");
    EXPECT_EQ(whole->location(), "Main St");
    EXPECT_FALSE(whole->startTime());
    EXPECT_TRUE(whole->endTime());
    // An empty dictionary still gives an object, dereferenced unchecked, with no summary.
    EXPECT_FALSE(ZADMRAIDCalendarProperties::initWithDictionary({})->summary());
}

} // namespace
