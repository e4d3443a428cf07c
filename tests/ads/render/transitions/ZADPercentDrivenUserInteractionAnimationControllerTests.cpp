// The swipe's interactive transition: the progress a finger makes, and how a release
// decides between finishing and cancelling (the flick's direction alone), played with a
// finger on a real presentation.
#include "ads/render/transitions/ZADPercentDrivenUserInteractionAnimationController.h"
#include "ads/render/transitions/ZADPercentDrivenUserInteractionAnimationControllerDelegate.h"
#include "ads/render/transitions/ZADViewControllerFullScreenSwipeAnimation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/OneFinger.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Animation = ZADViewControllerFullScreenSwipeAnimation;

// Records each callback's name in arrival order, so a test can check which outcome was reported,
// how many times, and whether it came before or after the transition's animation ran.
class RecordingTransitionDelegate
    : public ZADPercentDrivenUserInteractionAnimationControllerDelegate {
public:
    void animationControllerDidFinishAnimationTransition(
        ZADPercentDrivenUserInteractionAnimationController&) override {
        heard.push_back("finished");
    }
    void animationControllerDidCancelAnimationTransition(
        ZADPercentDrivenUserInteractionAnimationController&) override {
        heard.push_back("cancelled");
    }
    std::vector<std::string> heard;
};

TEST(PercentDrivenUserInteractionAnimationControllerAloneTest,
     ProgressFollowsTheFingerFromItsStart) {
    // startY is where the swipe began, y is the finger's current position, and progress is the
    // fraction expected back for a screen 480 points tall.
    struct Case {
        int64_t direction;
        double startY;
        double y;
        double progress;
    };
    // Worked through: top to bottom from 80 at 280 gives 200 of 400 points, so 0.5. Bottom to top
    // from 400 at 100 gives 300 of 400, so 0.75. Top to bottom at 40 gives -40 of 400, so -0.1.
    // Direction 0 from 400 at 200 gives 200 of 400, so 0.5.
    const Case cases[] = {
        // Top to bottom: the way from the start to the screen's bottom edge (480).
        {Animation::kTopToBottom, 80, 80, 0},
        {Animation::kTopToBottom, 80, 280, 0.5},
        {Animation::kTopToBottom, 80, 480, 1},
        // Not held to 0...1: beyond either end is reported as it is.
        {Animation::kTopToBottom, 80, 40, -0.1},
        // Bottom to top: the way from the start to the top edge.
        {Animation::kBottomToTop, 400, 400, 0},
        {Animation::kBottomToTop, 400, 100, 0.75},
        {Animation::kBottomToTop, 400, 0, 1},
        {Animation::kBottomToTop, 400, 440, -0.1},
        // Any other direction counts as bottom to top.
        {0, 400, 200, 0.5},
    };
    // A single animation and controller serve every case. Only the direction and start change
    // between cases, so each result shows that progress reads both afresh on each call.
    auto animation = Animation::init();
    auto controller =
        ZADPercentDrivenUserInteractionAnimationController::initWithAnimation(animation);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.direction) + " from " + std::to_string(c.startY) + " at " +
                     std::to_string(c.y));
        animation->setDirection(c.direction);
        animation->setStartY(c.startY);
        // The tolerance absorbs floating-point rounding in fractions such as 0.75 and -0.1.
        EXPECT_NEAR(controller->progressForY(c.y, 480), c.progress, 1e-9);
    }
}

// Asking for the presentation animator puts the animation into presenting, and asking for the
// dismissal animator takes it out. The controller's run direction follows: as set while
// presenting, reversed while dismissing.
TEST(PercentDrivenUserInteractionAnimationControllerAloneTest,
     TheDirectionOfTheRunDependsOnPresenting) {
    auto animation = Animation::init();
    auto controller =
        ZADPercentDrivenUserInteractionAnimationController::initWithAnimation(animation);
    animation->setDirection(Animation::kTopToBottom);
    EXPECT_EQ(
        controller->animationControllerForPresentedControllerPresentingControllerSourceController(
            nullptr, nullptr, nullptr),
        animation);
    EXPECT_TRUE(animation->isPresenting());
    EXPECT_TRUE(controller->isAnimatingTopToBottom());
    EXPECT_EQ(controller->interactionControllerForPresentation(animation), controller);
    EXPECT_EQ(controller->animationControllerForDismissedController(nullptr), animation);
    EXPECT_FALSE(animation->isPresenting());
    EXPECT_TRUE(controller->isAnimatingBottomToTop());
    // While dismissing, setting bottom to top makes the run top to bottom. This shows the reversal
    // is read from the current direction, not fixed when dismissal began.
    animation->setDirection(Animation::kBottomToTop);
    EXPECT_TRUE(controller->isAnimatingTopToBottom());
}

class PercentDrivenUserInteractionAnimationControllerTest : public ::testing::Test {
protected:
    // The pad covers the whole screen, so every touch the finger makes lands on it and reaches the
    // pan recognizer.
    PercentDrivenUserInteractionAnimationControllerTest() {
        UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->addSubview(pad);
        pad->addGestureRecognizer(pan);
        controller->setDelegate(delegate);
        // Half a second: each test's fastForwardBy(1) outlasts this, so the finish or cancel
        // animation has completed before its outcome is checked.
        animation->setTransitionDuration(0.5);
    }
    // The pan presents the sheet when it begins (unless told not to), and hands every state
    // to the controller, as the slot's swipe does.
    void drive(UIGestureRecognizer& recognizer) {
        // The cast holds because drive is only installed as the pan recognizer's action.
        auto& pan = static_cast<UIPanGestureRecognizer&>(recognizer);
        if (pan.state() == UIGestureRecognizerState::Began && presents) {
            // The start is read in window coordinates at the moment the pan begins, which makes
            // the touch point progress zero.
            animation->setStartY(pan.locationInView(nullptr).y);
            sheet = UIViewController::init();
            sheet->setTransitioningDelegate(controller);
            // presented counts completions, and a completion only arrives if the presentation
            // actually ends shown.
            root->presentViewControllerAnimatedCompletion(sheet, true, [this] { ++presented; });
        }
        // Every state goes to the controller, Began included, and only after the presentation has
        // been started, so the controller has a transition to drive.
        controller->handlePanGesture(pan);
    }

    TaskEnvironment environment;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    std::shared_ptr<UIViewController> root = UIViewController::init();
    std::shared_ptr<UIView> pad = UIView::initWithFrame(UIScreen::mainScreen()->bounds());
    std::shared_ptr<Animation> animation = Animation::init();
    std::shared_ptr<ZADPercentDrivenUserInteractionAnimationController> controller =
        ZADPercentDrivenUserInteractionAnimationController::initWithAnimation(animation);
    std::shared_ptr<RecordingTransitionDelegate> delegate =
        std::make_shared<RecordingTransitionDelegate>();
    std::shared_ptr<NSObject> target = std::make_shared<NSObject>();
    std::shared_ptr<UIPanGestureRecognizer> pan = UIPanGestureRecognizer::initWithTargetAction(
        target, [this](UIGestureRecognizer& recognizer) { drive(recognizer); });
    std::shared_ptr<UIViewController> sheet;
    // Cleared in one test to drive a pan with no presentation behind it.
    bool presents = true;
    int presented = 0;
    // Declared last because members are built in order, so the environment and window it needs
    // already exist.
    OneFinger finger{environment, window};
};

TEST_F(PercentDrivenUserInteractionAnimationControllerTest, TheFlicksDirectionAloneDecides) {
    struct Case {
        const char* name;
        int64_t direction;
        // For example, down 350 from 100 reaches 450, still within the 480-point screen.
        double travel;   // points travelled in the swipe's direction before the last frame
        double lastMove; // the last frame's travel down (positive) or up
        bool finishes;
    };
    const Case cases[] = {
        {"down, still going down", Animation::kTopToBottom, 200, 4, true},
        // Only a few points on the way, yet still moving on: in.
        {"down, a short way", Animation::kTopToBottom, 12, 1, true},
        // Nearly all the way, but turning back or resting: out.
        {"down, turning back", Animation::kTopToBottom, 350, -4, false},
        {"down, at rest", Animation::kTopToBottom, 350, 0, false},
        {"up, still going up", Animation::kBottomToTop, 200, -4, true},
        {"up, turning back", Animation::kBottomToTop, 200, 4, false},
        {"up, at rest", Animation::kBottomToTop, 200, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->heard.clear();
        presented = 0;
        animation->setDirection(c.direction);
        const bool down = c.direction == Animation::kTopToBottom;
        // Down swipes start high and up swipes start low, leaving room for the travel: 380 - 200 =
        // 180.
        const double start = down ? 100 : 380;
        const double reached = down ? start + c.travel : start - c.travel;
        finger.down(CGPointMake(160, start));
        // Steps of about six points each: 200 points takes 34 frames and 12 points takes 2, so the
        // recognizer sees a steady drag before the final frame.
        finger.moveTo(CGPointMake(160, reached), static_cast<int>(std::ceil(c.travel / 6)));
        // The checks that follow need a sheet, so a pan that never began stops the case here.
        ASSERT_TRUE(sheet);
        // This separate last frame alone sets the direction of the release, and 0 leaves the
        // finger at rest.
        finger.moveTo(CGPointMake(160, reached + c.lastMove));
        finger.up();
        // Release only starts the finishing or cancelling animation, and the delegate hears
        // nothing until that animation ends.
        EXPECT_THAT(delegate->heard, IsEmpty()) << "told before the transition ended";
        environment.fastForwardBy(1);
        EXPECT_THAT(delegate->heard, ElementsAre(c.finishes ? "finished" : "cancelled"));
        EXPECT_EQ(presented, c.finishes ? 1 : 0);
        // The sheet stays presented only when the transition finished.
        EXPECT_EQ(root->presentedViewController() == sheet, c.finishes);
        if (c.finishes) {
            // Dismissing without animation returns the root to its unpresented state for the next
            // case.
            root->dismissViewControllerAnimatedCompletion(false, nullptr);
        }
        EXPECT_EQ(root->view()->window(), window);
        // Dropping the sheet makes the ASSERT in the next case check that case's own presentation.
        sheet.reset();
    }
}

TEST_F(PercentDrivenUserInteractionAnimationControllerTest, WithoutAPresentationAPanNeverFinishes) {
    presents = false;
    animation->setDirection(Animation::kTopToBottom);
    // With no presentation asking for an animator, the animation is put into presenting by hand,
    // so the pan runs as a presenting swipe.
    animation->willAnimatePresentation();
    animation->setStartY(100);
    finger.down(CGPointMake(160, 100));
    finger.moveTo(CGPointMake(160, 300), 10);
    finger.up();
    // One second outlasts the half-second duration, so anything the release sets off has run out
    // before the check.
    environment.fastForwardBy(1);
    // The pan's beginning and its release (moving on, downwards) each cancel: nothing is
    // reported as shown.
    EXPECT_THAT(delegate->heard, ElementsAre("cancelled", "cancelled"));
}

} // namespace
