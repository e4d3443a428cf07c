// Custom presentations: a presentation driven by a fraction places the moving view between
// its two ends and lands where it is told (in place, or undone without a trace), and a
// custom dismissal runs its animation on the clock and gives the uncovered screen back.
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIPercentDrivenInteractiveTransition.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIViewControllerAnimatedTransitioning.h"
#include "platform/uikit/UIViewControllerContextTransitioning.h"
#include "platform/uikit/UIViewControllerTransitioningDelegate.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Slides the presented view up from below the screen over one second, and back down.
class SlideUp : public UIViewControllerAnimatedTransitioning {
public:
    // One second, matching the duration passed to the animation below.
    double
    transitionDuration(const std::shared_ptr<UIViewControllerContextTransitioning>&) override {
        return 1;
    }
    // Counts each run. When refusing, it ends the transition as failed before touching any view.
    // Otherwise it adds the destination view to the container; on dismissal it also re-adds the
    // source view so that it sits above the destination. The moving view starts at one end (below
    // the container when presenting, filling it when dismissing) and animates to the other. The
    // completion reports success unless the transition was cancelled.
    void animateTransition(
        const std::shared_ptr<UIViewControllerContextTransitioning>& context) override {
        ++runs;
        if (refuses) {
            context->completeTransition(false);
            return;
        }
        const auto& container = context->containerView();
        const CGRect C = container->bounds();
        const CGRect below = CGRectOffset(C, 0, C.size.height);
        auto to = context->viewForKey(UITransitionContextToViewKey);
        auto from = context->viewForKey(UITransitionContextFromViewKey);
        container->addSubview(to);
        // The presented view moves in when presenting; the view being dismissed moves out.
        std::shared_ptr<UIView> moving = presenting ? to : from;
        if (!presenting) {
            container->addSubview(from);
        }
        moving->setFrame(presenting ? below : C);
        UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
            1, 0, 0, [&] { moving->setFrame(presenting ? C : below); },
            [context](bool) { context->completeTransition(!context->transitionWasCancelled()); });
    }
    bool presenting = true;
    bool refuses = false;
    int runs = 0;
};

// Hands back one SlideUp for both directions, setting its presenting flag on each request, so runs
// counts presentations and dismissals together.
class Transitions : public UIViewControllerTransitioningDelegate {
public:
    std::shared_ptr<UIViewControllerAnimatedTransitioning>
    animationControllerForPresentedControllerPresentingControllerSourceController(
        const std::shared_ptr<UIViewController>&, const std::shared_ptr<UIViewController>&,
        const std::shared_ptr<UIViewController>&) override {
        slide->presenting = true;
        return slide;
    }
    std::shared_ptr<UIViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(const std::shared_ptr<UIViewController>&) override {
        slide->presenting = false;
        return slide;
    }
    std::shared_ptr<UIViewControllerInteractiveTransitioning> interactionControllerForPresentation(
        const std::shared_ptr<UIViewControllerAnimatedTransitioning>&) override {
        // Returning null makes the presentation run on the clock instead of being driven by the
        // fraction. No interaction controller is offered for dismissal.
        return interactive ? driver : nullptr;
    }
    std::shared_ptr<SlideUp> slide = std::make_shared<SlideUp>();
    std::shared_ptr<UIPercentDrivenInteractiveTransition> driver =
        UIPercentDrivenInteractiveTransition::init();
    bool interactive = true;
};

class PercentDrivenInteractiveTransitionTest : public ::testing::Test {
protected:
    // The application must be launched and the window made key before a presentation can happen;
    // the sheet routes its transitions to this test's delegate.
    PercentDrivenInteractiveTransitionTest() {
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        sheet->setTransitioningDelegate(transitions);
    }
    // Each completed presentation increments presented, so a cancelled one leaves the count
    // unchanged.
    void present() {
        root->presentViewControllerAnimatedCompletion(sheet, true, [this] { ++presented; });
    }
    // Passing null converts to window coordinates, so the value is the sheet's top edge on screen.
    double sheetTop() const {
        return sheet->view()->convertRectToView(sheet->view()->bounds(), nullptr).origin.y;
    }

    TaskEnvironment environment;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<UIViewController> sheet = UIViewController::init();
    std::shared_ptr<Transitions> transitions = std::make_shared<Transitions>();
    int presented = 0;
    const double height = UIScreen::mainScreen()->bounds().size.height;
};

TEST_F(PercentDrivenInteractiveTransitionTest, TheViewFollowsTheFractionAndLandsInPlace) {
    present();
    const auto& driver = transitions->driver;
    ASSERT_TRUE(driver->isInteracting());
    EXPECT_EQ(transitions->slide->runs, 1);
    // At fraction 0 the sheet is still a full screen height down.
    EXPECT_DOUBLE_EQ(sheetTop(), height);
    driver->updateInteractiveTransition(0.25);
    // Fraction 0.25 moves it a quarter of the way up, to three quarters of the height.
    EXPECT_DOUBLE_EQ(sheetTop(), height * 0.75);
    // Beyond the ends, and not a number, the view stays within them.
    driver->updateInteractiveTransition(1.5);
    EXPECT_DOUBLE_EQ(sheetTop(), 0);
    driver->updateInteractiveTransition(std::nan(""));
    // NaN is treated as fraction 0, leaving the sheet at its start.
    EXPECT_DOUBLE_EQ(sheetTop(), height);
    driver->updateInteractiveTransition(0.6);
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_TRUE(root->view()->window()); // still under the sheet while it moves

    // Finishing at 0.6 leaves 0.4 of the one-second duration. The frame reads the end position at
    // once, while the completion waits for the clock.
    driver->finishInteractiveTransition();
    EXPECT_FALSE(driver->isInteracting());
    EXPECT_DOUBLE_EQ(sheetTop(), 0);
    // The rest of the way takes the rest of the second.
    environment.fastForwardBy(0.39);
    // 0.39 seconds is not yet the remaining 0.4; another 0.02 passes it.
    EXPECT_EQ(presented, 0);
    environment.fastForwardBy(0.02);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(sheet->view()->superview(), window);
    EXPECT_EQ(sheet->view()->frame(), window->bounds());
    EXPECT_FALSE(root->view()->window());
    EXPECT_TRUE(sheet->isAppeared());
    // Once the transition ends, the sheet's view sits directly in the window and the container is
    // removed.
    EXPECT_EQ(window->subviews().size(), 1u); // the container went
}

TEST_F(PercentDrivenInteractiveTransitionTest, ACancelledPresentationIsUndoneWithoutItsCompletion) {
    present();
    transitions->driver->updateInteractiveTransition(0.5);
    // Cancelling at 0.5 snaps the sheet back to its starting frame.
    transitions->driver->cancelInteractiveTransition();
    EXPECT_DOUBLE_EQ(sheetTop(), height);
    environment.fastForwardBy(1);
    // Even after the full duration, the presentation's completion never runs for a cancelled
    // transition.
    EXPECT_EQ(presented, 0);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(sheet->presentingViewController());
    EXPECT_FALSE(sheet->view()->window());
    EXPECT_FALSE(sheet->isAppeared());
    EXPECT_TRUE(root->isAppeared());
    EXPECT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(root->view()->superview(), window);
    // The presenter can present again at once.
    transitions->interactive = false;
    // With the fraction driver switched off, the same presenter finishes a second presentation
    // within one second.
    present();
    environment.fastForwardBy(1);
    EXPECT_EQ(presented, 1);
}

TEST_F(PercentDrivenInteractiveTransitionTest, AnAnimationThatEndsAtOnceLeavesNothingToDrive) {
    transitions->slide->refuses = true;
    present();
    // The refusing animation completes at once as failed, so the driver never starts interacting.
    EXPECT_FALSE(transitions->driver->isInteracting());
    // Nothing to finish: the presentation was undone and stays so.
    transitions->driver->finishInteractiveTransition();
    environment.fastForwardBy(1);
    EXPECT_EQ(presented, 0);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(root->isAppeared());
}

TEST_F(PercentDrivenInteractiveTransitionTest,
       ACustomDismissalRunsOnTheClockAndGivesTheScreenBack) {
    transitions->interactive = false;
    present();
    environment.fastForwardBy(1);
    ASSERT_EQ(presented, 1);
    int dismissed = 0;
    root->dismissViewControllerAnimatedCompletion(true, [&] { ++dismissed; });
    // One run for the presentation and one for the dismissal.
    EXPECT_EQ(transitions->slide->runs, 2);
    // Dismissal moves the sheet down; its frame already reads the end position, a full height
    // down.
    EXPECT_DOUBLE_EQ(sheetTop(), height);
    environment.fastForwardBy(0.9);
    EXPECT_EQ(dismissed, 0);
    // The dismissal completes exactly at the one-second duration, after 0.9 and then 0.1 seconds.
    environment.fastForwardBy(0.1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(root->view()->superview(), window);
    EXPECT_EQ(root->view()->frame(), window->bounds());
    EXPECT_FALSE(sheet->view()->window());
    EXPECT_TRUE(root->isAppeared());
    EXPECT_EQ(window->subviews().size(), 1u);
}

} // namespace
