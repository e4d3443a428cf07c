// The base of full-screen ad screens with the default (modal) presenter: presenting joins
// the slot's intermission and hides the status bar, taking the screen down (by its own
// relinquish or by a plain platform dismissal) leaves it once, a refused presentation
// leaves it at once with the status bar as it was, only a full-screen style hides the
// status bar (again on the application's return), and the screen's destruction records
// the landing page's end.
#include "ads/core/ZADAd.h"
#include "ads/core/slot/ZADFullScreenPresentations.h"
#include "ads/render/overlays/ZADIntermission.h"
#include "ads/render/overlays/ZADModalOverlayPresenter.h"
#include "ads/render/overlays/ZADOverlayProxy.h"
#include "ads/render/screens/ZADViewController.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIView.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenTest.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class ViewControllerTest : public FullScreenTest<ZADViewController> {
protected:
    void SetUp() override {
        stage->listenToSlot(stage);
        screen = ZADViewController::init();
        screen->setSlot(stage->slot->adViewEvents());
    }
};

TEST_F(ViewControllerTest, PresentingJoinsTheIntermissionAndClosingLeavesIt) {
    auto application = UIApplication::sharedApplication();
    application->setStatusBarHidden(false);
    int presented = 0;
    std::weak_ptr<ZADViewController> weakScreen = screen;
    ASSERT_TRUE(screen->presentFromViewControllerCompletion(stage->root, [&] { ++presented; }));
    EXPECT_THAT(stage->heard,
                ElementsAre("kAdModalViewControllerWillPresentFullScreen", "will present"));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZADModalOverlayPresenter>(screen->presenter()));
    EXPECT_TRUE(application->isStatusBarHidden());
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    environment.fastForwardBy(1);
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_EQ(stage->root->presentedViewController(), screen);
    // Up, it owns itself.
    screen.reset();
    ASSERT_FALSE(weakScreen.expired());

    int dismissed = 0;
    weakScreen.lock()->setDismissalCompletion([&] { ++dismissed; });
    weakScreen.lock()->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
    EXPECT_THAT(stage->heard,
                ElementsAre("kAdModalViewControllerWillPresentFullScreen", "will present",
                            "will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                            "did dismiss"));
    EXPECT_FALSE(application->isStatusBarHidden());
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(weakScreen.expired());
    EXPECT_FALSE(stage->root->presentedViewController());
}

// The status bar is the screen's only when the screen covers the whole screen: another
// style leaves it shown. Up, a full-screen screen hides it again when the application comes
// back to the foreground (what the user did away from it may have shown it).
TEST_F(ViewControllerTest, OnlyAFullScreenStyleHidesTheStatusBarAndHidesItAgainOnReturn) {
    auto application = UIApplication::sharedApplication();
    const std::pair<UIModalPresentationStyle, bool> cases[] = {
        {UIModalPresentationStyle::FullScreen, true},
        {UIModalPresentationStyle::OverFullScreen, false},
    };
    for (const auto& [style, hides] : cases) {
        SCOPED_TRACE(static_cast<int>(style));
        application->setStatusBarHidden(false);
        screen = ZADViewController::init();
        screen->setSlot(stage->slot->adViewEvents());
        screen->setModalPresentationStyle(style);
        ASSERT_TRUE(screen->presentFromViewControllerCompletion(stage->root, nullptr));
        environment.fastForwardBy(1);
        EXPECT_EQ(application->isStatusBarHidden(), hides);

        // Hidden again as the application comes back (this screen then closes itself, a
        // step later, as a landing page does).
        application->setStatusBarHidden(false);
        NSNotificationCenter::defaultCenter()->postNotificationNameObject(
            UIApplicationWillEnterForegroundNotification, nullptr);
        EXPECT_EQ(application->isStatusBarHidden(), hides);

        environment.fastForwardBy(1);
        EXPECT_FALSE(stage->root->presentedViewController());
        EXPECT_FALSE(application->isStatusBarHidden());
    }
}

TEST_F(ViewControllerTest, APlainPlatformDismissalIsAccountedForOnce) {
    ASSERT_TRUE(screen->presentFromViewControllerCompletion(stage->root, nullptr));
    environment.fastForwardBy(1);
    int dismissed = 0;
    screen->setDismissalCompletion([&] { ++dismissed; });
    stage->heard.clear();
    stage->root->dismissViewControllerAnimatedCompletion(false, nullptr);
    environment.fastForwardBy(1);
    EXPECT_THAT(
        stage->heard,
        ElementsAre("will dismiss", "kAdModalViewControllerDidDismissFullScreen", "did dismiss"));
    EXPECT_EQ(dismissed, 1);
    // A late relinquish finds nothing to dismiss and tells nobody again.
    screen->relinquishScreenWithCompletion(nullptr);
    environment.fastForwardBy(1);
    EXPECT_EQ(stage->heard.size(), 3u);
    EXPECT_EQ(dismissed, 1);
}

// A sheet the ad put over its own screen (a store sheet, a composer) goes down with the
// screen, however the screen goes: the user's return to the application, the ad's own
// close, the application taking it down. The platform does not tell the sheet's proxy, and
// the sheet may live on (a store sheet's product load holds it until it answers), yet the
// intermission ends with the screen and nothing holds the application's slots back.
TEST_F(ViewControllerTest, ASheetOverTheScreenGoesWithItAndTheIntermissionEnds) {
    const struct {
        const char* name;
        std::function<void(ZADViewController&)> takeDown;
    } cases[] = {
        {"back in the foreground",
         [&](ZADViewController&) {
             NSNotificationCenter::defaultCenter()->postNotificationNameObject(
                 UIApplicationWillEnterForegroundNotification, nullptr);
         }},
        {"closed by the ad",
         [](ZADViewController& up) { up.relinquishScreenWithCompletion(nullptr); }},
        {"dismissed by the application",
         [&](ZADViewController&) {
             stage->root->dismissViewControllerAnimatedCompletion(false, nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen = ZADViewController::init();
        screen->setSlot(stage->slot->adViewEvents());
        ASSERT_TRUE(screen->presentFromViewControllerCompletion(stage->root, nullptr));
        environment.fastForwardBy(1);
        const auto sheet = UIViewController::init();
        const auto proxy = ZADOverlayProxy::initWithViewController(sheet);
        proxy->setSlot(stage->slot->adViewEvents());
        proxy->presentFromViewControllerCompletion(screen, nullptr);
        environment.fastForwardBy(1);
        ASSERT_EQ(screen->presentedViewController(), sheet);
        stage->heard.clear();

        c.takeDown(*screen);
        environment.fastForwardBy(1);
        EXPECT_FALSE(stage->root->presentedViewController());
        EXPECT_THAT(stage->heard,
                    ElementsAre("will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                                "did dismiss"));
        EXPECT_EQ(ZADFullScreenPresentations::count(), 0u);
        EXPECT_TRUE(stage->slot->adViewEvents()->intermission()->activeParticipants().empty());
        EXPECT_TRUE(
            stage->slot->adViewEvents()->intermission()->deactivatingParticipants().empty());
        EXPECT_FALSE(proxy->intermission());
    }
}

TEST_F(ViewControllerTest, ARefusedPresentationNeverLeavesTheIntermissionOpen) {
    // A screen that is not on show cannot present.
    auto offscreen = UIViewController::init();
    CapturedLog log;
    EXPECT_FALSE(screen->presentFromViewControllerCompletion(offscreen, nullptr));
    EXPECT_THAT(stage->heard,
                ElementsAre("kAdModalViewControllerWillPresentFullScreen", "will present",
                            "will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                            "did dismiss"));
    EXPECT_FALSE(screen->ownsItself());
    EXPECT_FALSE(screen->intermission());
    // The slots' reload timers run again.
    EXPECT_TRUE(stage->slot->adViewEvents()->intermission()->activeParticipants().empty());

    stage->heard.clear();
    EXPECT_FALSE(screen->presentFromViewControllerCompletion(nullptr, nullptr));
    EXPECT_THAT(stage->heard, IsEmpty());
    environment.runUntilIdle();
    EXPECT_THAT(log.lines(),
                testing::Contains("<Zivido> No UIViewController supplied to the ad. Cannot "
                                  "continue."));
}

TEST_F(ViewControllerTest, ARefusedPresentationLeavesTheStatusBarAsItWas) {
    auto application = UIApplication::sharedApplication();
    auto offscreen = UIViewController::init();
    // With its slot's intermission and without one (a screen of no slot).
    for (bool withSlot : {true, false}) {
        SCOPED_TRACE(withSlot ? "with slot" : "without slot");
        auto refused = ZADViewController::init();
        if (withSlot) {
            refused->setSlot(stage->slot->adViewEvents());
        }
        for (bool hidden : {false, true}) {
            application->setStatusBarHidden(hidden);
            EXPECT_FALSE(refused->presentFromViewControllerCompletion(offscreen, nullptr));
            EXPECT_EQ(application->isStatusBarHidden(), hidden);
        }
    }
    application->setStatusBarHidden(false);
}

TEST_F(ViewControllerTest, OrientationsAndTheDestructionRecord) {
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 30u);
    screen->setSupportedOrientations(0);
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 30u);
    screen->setSupportedInterfaceOrientations(0);
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 0u);
    EXPECT_TRUE(screen->prefersStatusBarHidden());

    // Destroyed without ever being dismissed: the completion still runs, and the end of
    // the landing page is written, with the click's round trip only when a click is known.
    stage->loadReadyAd(environment);
    ASSERT_EQ(stage->slot->state(), ZADSlot::ValidAd);
    auto statistics = stage->slot->ad()->statistics();
    for (bool clicked : {false, true}) {
        SCOPED_TRACE(clicked);
        if (clicked) {
            statistics->setObjectForKeyedSubscript(PlistValue(int64_t{5}), "tclickcurr");
        }
        auto doomed = ZADViewController::init();
        doomed->setSlot(stage->slot->adViewEvents());
        int completions = 0;
        doomed->setDismissalCompletion([&] { ++completions; });
        doomed.reset();
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(statistics->objectForKeyedSubscript("tlanding_page_load_dismiss").isNull());
        EXPECT_EQ(statistics->objectForKeyedSubscript("tclick").isNull(), !clicked);
    }
}

} // namespace
