// The see-through presenter: the screen's view laid into the window over the application,
// touches outside the ad reaching the application, the presentation ending when the slot's
// banner leaves its window, and the views taken down after the fade.
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADUnclickableView.h"
#include "ads/render/overlays/ZADTransparentOverlayPresenter.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "platform/uikit/UIColor.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenTest.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class TransparentOverlayPresenterTest : public FullScreenTest<ZADAdAppViewController> {
protected:
    void SetUp() override {
        // The stage listens to the slot before the screen exists, so `stage->heard` collects every
        // presentation and dismissal message in the order sent.
        stage->listenToSlot(stage);
        screen = ZADAdAppViewController::initWithAdView(nullptr);
        screen->setSlot(stage->slot->adViewEvents());
        // The presenter is set before presenting, so `presentFromViewControllerCompletion` goes
        // through it and nothing is presented modally on the root.
        presenter = ZADTransparentOverlayPresenter::init();
        screen->setPresenter(presenter);
    }

    std::shared_ptr<ZADTransparentOverlayPresenter> presenter;
};

TEST_F(TransparentOverlayPresenterTest, TheAdLiesOverTheApplicationWhichStaysUsable) {
    int presented = 0;
    ASSERT_TRUE(screen->presentFromViewControllerCompletion(stage->root, [&] { ++presented; }));
    // The entrance rises from below by the application frame's height.
    const CGPoint arrived = presenter->pivotView()->center();
    // One second of test time lets the entrance finish and the completion run exactly once.
    environment.fastForwardBy(1);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(presenter->pivotView()->superview(), stage->window);
    EXPECT_EQ(screen->view()->superview(), presenter->cropView());
    // The crop is 375 by 647 while the pivot is a 667-point square.
    EXPECT_EQ(presenter->cropView()->frame().size, CGSizeMake(375, 647));
    EXPECT_EQ(presenter->pivotView()->frame().size, CGSizeMake(667, 667));
    EXPECT_EQ(presenter->pivotView()->center(), arrived);
    EXPECT_TRUE(CGAffineTransformIsIdentity(presenter->pivotView()->transform()));
    EXPECT_FALSE(stage->root->presentedViewController()); // no modal screen

    // Above the application frame only the pivot lies: the touch reaches the application.
    auto hit = stage->window->hitTestWithEvent(CGPointMake(10, 5), nullptr);
    // A touch at (10, 5) must land on the root's own view, not on the pivot or crop lying over it.
    EXPECT_EQ(hit, stage->root->view());
    hit = stage->window->hitTestWithEvent(CGPointMake(200, 300), nullptr);
    ASSERT_TRUE(hit);
    // The hit may be the ad view or any view inside it; on failure the message names the hit
    // view's class and its parent's.
    EXPECT_TRUE(hit->isDescendantOfView(screen->adView().get()) || hit == screen->adView())
        << hit->className() << " " << (hit->superview() ? hit->superview()->className() : "");
    // The root is reported as the presenting controller even though no modal screen exists.
    EXPECT_EQ(presenter->presentationViewController(), stage->root);
}

TEST_F(TransparentOverlayPresenterTest, TheBannerLeavingItsWindowEndsThePresentation) {
    ASSERT_TRUE(screen->presentFromViewControllerCompletion(stage->root, nullptr));
    environment.fastForwardBy(1);
    // The slot's leave-window notification is what ends the presentation; the following second of
    // test time lets the fade finish.
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        ZADSlotDidLeaveWindowNotification, stage->slot);
    environment.fastForwardBy(1);
    EXPECT_FALSE(presenter->pivotView()->superview());
    EXPECT_FALSE(screen->view()->superview());
    EXPECT_THAT(stage->heard,
                ElementsAre("kAdModalViewControllerWillPresentFullScreen", "will present",
                            "will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                            "did dismiss"));
}

TEST_F(TransparentOverlayPresenterTest, DismissingWithoutACompletionTakesTheViewsDown) {
    ASSERT_TRUE(screen->presentFromViewControllerCompletion(stage->root, nullptr));
    environment.fastForwardBy(1);
    presenter->dismissWithCompletionHandler(nullptr);
    // Right after dismissing, the views stay attached while the screen's alpha is already 0; only
    // after `kFadeOutDuration` is the pivot removed.
    EXPECT_TRUE(presenter->pivotView()->superview()); // fading
    EXPECT_DOUBLE_EQ(screen->view()->alpha(), 0);
    environment.fastForwardBy(ZADTransparentOverlayPresenter::kFadeOutDuration);
    EXPECT_FALSE(presenter->pivotView()->superview());
}

} // namespace
