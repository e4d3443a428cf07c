// The page's pause and resume of its slot's automatic reload, and the setting that keeps
// pages from touching it.
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSlot.h"
#include "ads/render/zmsg/ZADAdRefreshZMSGHandler.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenStage.h"
#include "tests/support/ads/render/RecordingOpener.h"

#include <gmock/gmock.h>

namespace {

// A full-screen stage holds a loaded ad whose slot the handler reaches through the opener, not
// through the ad view.
class AdRefreshZMSGHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The opener must know the slot before any message, since that is the handler's only way
        // to it.
        opener->setSlot(stage->slot->adViewEvents());
        // A loaded ad that reloads every 30 s.
        stage->loadReadyAd(environment);
        stage->slot->setReloadInterval(30);
        stage->slot->setReloadable(true);
        // The test starts with the timer running, which the assertion below confirms.
        stage->slot->scheduleAdReloadTimer();
        ASSERT_TRUE(stage->slot->isReloadTimerScheduled());
    }
    // The setting lives in the shared user defaults, so it is cleared with an empty value to keep
    // it out of later tests.
    void TearDown() override {
        NSUserDefaults::standardUserDefaults()->setObjectForKey(
            PlistValue(), ZADAdRefreshZMSGHandler::kRefreshProtectionKey);
    }

    TaskEnvironment environment;
    std::shared_ptr<FullScreenStage> stage = std::make_shared<FullScreenStage>();
    std::shared_ptr<RecordingOpener> opener = RecordingOpener::init();
    std::shared_ptr<ZADAdRefreshZMSGHandler> handler =
        ZADAdRefreshZMSGHandler::initWithOpener(opener);
};

TEST_F(AdRefreshZMSGHandlerTest, ThePagePausesAndResumesTheReloadUnlessProtected) {
    struct Case {
        const char* name;
        bool pausedBefore;
        PlistValue protection;
        ZADNotification::Parameters parameters;
        bool reloading;
    };
    // Protection blocks both directions: a protected pause leaves the reload running, and a
    // protected resume leaves it stopped. The unknown "stop" changes nothing, and with no action a
    // paused slot stays paused.
    const Case cases[] = {
        {"pause", false, PlistValue(), {{"action", "pause"}}, false},
        {"resume", true, PlistValue(), {{"action", "resume"}}, true},
        {"pause when protected", false, PlistValue(true), {{"action", "pause"}}, true},
        {"resume when protected", true, PlistValue(true), {{"action", "resume"}}, false},
        {"pause when protection is off", false, PlistValue(false), {{"action", "pause"}}, false},
        // A text or a number protects as it reads.
        {"protection as text", false, PlistValue("true"), {{"action", "pause"}}, true},
        {"protection as number", false, PlistValue(1), {{"action", "pause"}}, true},
        {"protection off as text", false, PlistValue("NO"), {{"action", "pause"}}, false},
        {"another action", false, PlistValue(), {{"action", "stop"}}, true},
        {"no action", true, PlistValue(), {}, false},
    };
    auto slot = stage->slot;
    for (const auto& c : cases) {
        // Each case first sets its own before-state, flag and timer alike, so cases do not depend
        // on their order.
        slot->setReloadable(!c.pausedBefore);
        c.pausedBefore ? slot->deactivateReloadTimer() : slot->scheduleAdReloadTimer();
        NSUserDefaults::standardUserDefaults()->setObjectForKey(
            c.protection, ZADAdRefreshZMSGHandler::kRefreshProtectionKey);
        // The ad view may be null here, and the handler returns true even for messages it ignores.
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("refresh", c.parameters), nullptr));
        // The reloadable flag and the timer must move together in every case.
        EXPECT_EQ(slot->reloadable(), c.reloading) << c.name;
        EXPECT_EQ(slot->isReloadTimerScheduled(), c.reloading) << c.name;
    }
}

// The core page delivers the setting as text, in any of the spellings of a true switch.
TEST_F(AdRefreshZMSGHandlerTest, TheProtectionDeliveredByTheCorePageRefusesThePagesPause) {
    auto controller = ZADSDKCoreController::sharedInstance();
    for (const char* value : {"1", "true", "YES"}) {
        SCOPED_TRACE(value);
        controller->sdkCoreZMSGHandlerDidLoadSDKConstants(
            {{"enable_refresh_zmsg_protection", value}});
        // Tasks run before the pause is sent, so whatever the controller posts has taken effect.
        environment.runUntilIdle();
        EXPECT_TRUE(handler->handleNotificationAdView(
            ZADNotification::initWithNameParameters("refresh", {{"action", "pause"}}), nullptr));
        EXPECT_TRUE(stage->slot->reloadable());
        EXPECT_TRUE(stage->slot->isReloadTimerScheduled());
    }
}

TEST_F(AdRefreshZMSGHandlerTest, WithoutASlotTheMessageIsIgnored) {
    // The opener is handed an empty slot reference, so the pause finds no slot and the stage's
    // timer keeps running.
    opener->setSlot({});
    EXPECT_TRUE(handler->handleNotificationAdView(
        ZADNotification::initWithNameParameters("refresh", {{"action", "pause"}}), nullptr));
    EXPECT_TRUE(stage->slot->isReloadTimerScheduled());
}

} // namespace
