// The swipe animation's frames as pure geometry in a 320 x 480 container, the ad 50 points
// high at y = 400: each direction of presentation with and without a picture of the ad,
// a picture that cannot stand for the ad, and dismissals that play the presentation back.
#include "ads/render/transitions/ZADViewControllerFullScreenSwipeAnimation.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIViewControllerContextTransitioning.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

namespace {

using Animation = ZADViewControllerFullScreenSwipeAnimation;

// The container is 320 x 480. The ad sits at the origin of a holder placed at y = 400, so the ad's
// frame in the container is (0, 400, 320, 50). The finger's start is set at y = 100.
class FullScreenSwipeAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        holder->addSubview(ad);
        container->addSubview(holder);
        animation->setStartY(100);
    }
    // Presenting: the presenter stays at the full container frame, while the presented controller
    // starts from CGRectZero and ends filling the container. The transition is not interactive and
    // has no completion.
    std::shared_ptr<UIViewControllerContextTransitioning> presentation() {
        const CGRect C = container->bounds();
        return UIViewControllerContextTransitioning::
            initWithContainerFromToAnimatorInteractiveCompletion(container, {presenter, C, C},
                                                                 {presented, CGRectZero, C},
                                                                 animation, false, nullptr);
    }
    // Dismissing runs the same controllers the other way: the presented one leaves the container
    // frame for CGRectZero, and the presenter keeps the full frame.
    std::shared_ptr<UIViewControllerContextTransitioning> dismissal() {
        const CGRect C = container->bounds();
        return UIViewControllerContextTransitioning::
            initWithContainerFromToAnimatorInteractiveCompletion(
                container, {presented, C, CGRectZero}, {presenter, C, C}, animation, false,
                nullptr);
    }
    // willAnimatePresentation is called before the context is built. kTopToBottom selects the
    // top-to-bottom frame method, and any other direction selects the bottom-to-top one.
    ZADAnimationContext present(int64_t direction) {
        animation->setDirection(direction);
        animation->willAnimatePresentation();
        auto context = presentation();
        return direction == Animation::kTopToBottom
                   ? animation
                         ->animationContextForTopToBottomAnimationPresentationWithTransitionContext(
                             *context)
                   : animation
                         ->animationContextForBottomToTopAnimationPresentationWithTransitionContext(
                             *context);
    }
    // The dismissal counterpart of present: it sets the direction, calls willAnimateDismissal,
    // then picks the frame method the same way.
    ZADAnimationContext dismiss(int64_t direction) {
        animation->setDirection(direction);
        animation->willAnimateDismissal();
        auto context = dismissal();
        return direction == Animation::kTopToBottom
                   ? animation
                         ->animationContextForTopToBottomAnimationDismissalWithTransitionContext(
                             *context)
                   : animation
                         ->animationContextForBottomToTopAnimationDismissalWithTransitionContext(
                             *context);
    }

    TaskEnvironment environment;
    std::shared_ptr<UIView> container = UIView::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UIView> holder = UIView::initWithFrame(CGRectMake(0, 400, 320, 50));
    std::shared_ptr<UIView> ad = UIView::initWithFrame(CGRectMake(0, 0, 320, 50));
    std::shared_ptr<UIViewController> presenter = UIViewController::init();
    std::shared_ptr<UIViewController> presented = UIViewController::init();
    std::shared_ptr<Animation> animation = Animation::init();
};

TEST_F(FullScreenSwipeAnimationTest, PresentationFramesByDirectionWithAndWithoutAPicture) {
    struct Case {
        const char* name;
        int64_t direction;
        bool draggable;
        CGRect animatedStart;
        CGRect pictureStart;
        CGRect pictureEnd;
    };
    // This is the ad's frame in the container. Whenever there is a picture, it starts here.
    const CGRect D = CGRectMake(0, 400, 320, 50);
    // Worked numbers. Top to bottom with a picture: the picture ends at y = 480, just off the
    // bottom, and the new view's bottom edge sits at the ad's top, so its y is 400 - 480 = -80.
    // Without a picture, the bottom edge sits at the finger's start: 100 - 480 = -380. Bottom to
    // top with a picture: the picture ends at y = -50, and the new view starts at the ad's bottom,
    // 400 + 50 = 450. Without a picture, it starts at y = 100.
    const Case cases[] = {
        // The picture leaves below the screen, the new view right above it.
        {"top to bottom, picture", Animation::kTopToBottom, true, CGRectMake(0, -80, 320, 480), D,
         CGRectMake(0, 480, 320, 50)},
        // From the finger's start: the new view's bottom edge there.
        {"top to bottom, none", Animation::kTopToBottom, false, CGRectMake(0, -380, 320, 480),
         CGRectZero, CGRectZero},
        // The picture leaves above the screen, the new view right below it.
        {"bottom to top, picture", Animation::kBottomToTop, true, CGRectMake(0, 450, 320, 480), D,
         CGRectMake(0, -50, 320, 50)},
        // The new view's top edge at the finger's start, sliding up to fill the container.
        {"bottom to top, none", Animation::kBottomToTop, false, CGRectMake(0, 100, 320, 480),
         CGRectZero, CGRectZero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no draggable view there is no picture, and both of the picture's frames stay
        // CGRectZero.
        animation->setDraggableView(c.draggable ? ad : nullptr);
        const ZADAnimationContext frames = present(c.direction);
        EXPECT_EQ(frames.animatedViewController, presented);
        EXPECT_EQ(frames.animatedViewStartFrame, c.animatedStart);
        EXPECT_EQ(frames.animatedViewEndFrame, container->bounds());
        EXPECT_EQ(frames.draggableViewStartFrame, c.pictureStart);
        EXPECT_EQ(frames.draggableViewEndFrame, c.pictureEnd);
        EXPECT_EQ(frames.draggableViewSnapshot != nullptr, c.draggable);
        EXPECT_EQ(animation->draggableViewShownOnPresentation(), c.draggable);
        // After computing the frames, the animation keeps the new view's start frame, and the
        // picture's end frame when there is a picture, for later use.
        EXPECT_EQ(animation->animatedViewFrameBeforeAnimation(), c.animatedStart);
        if (c.draggable) {
            EXPECT_EQ(animation->draggableViewEndFrameAfterAnimation(), c.pictureEnd);
        }
    }
}

// With a scale of 2 the ad's frame in the container is no longer 320 x 50. The picture is
// therefore dropped, and the new view falls back to starting at the finger's y of 100 instead of
// the ad's bottom at 450.
TEST_F(FullScreenSwipeAnimationTest, APictureThatCannotStandForTheAdIsDropped) {
    // Scaled up, the ad's frame in the container is no longer its own size.
    ad->setTransform(CGAffineTransformMakeScale(2, 2));
    animation->setDraggableView(ad);
    const ZADAnimationContext frames = present(Animation::kBottomToTop);
    EXPECT_FALSE(frames.draggableViewSnapshot);
    EXPECT_EQ(frames.draggableViewStartFrame, CGRectZero);
    EXPECT_EQ(frames.draggableViewEndFrame, CGRectZero);
    EXPECT_EQ(animation->draggableViewEndFrameAfterAnimation(), CGRectZero);
    EXPECT_FALSE(animation->draggableViewShownOnPresentation());
    EXPECT_EQ(frames.animatedViewStartFrame, CGRectMake(0, 100, 320, 480));
}

TEST_F(FullScreenSwipeAnimationTest, ADismissalPlaysThePresentationBack) {
    for (bool draggable : {true, false}) {
        SCOPED_TRACE(draggable ? "with a picture" : "without");
        animation->setDraggableView(draggable ? ad : nullptr);
        const ZADAnimationContext shown = present(Animation::kTopToBottom);
        // This puts the presented view where a finished presentation would have left it.
        presented->view()->setFrame(container->bounds());
        // The ad moved meanwhile: its picture comes back to where it is now.
        holder->setFrame(CGRectMake(0, 300, 320, 50));
        const ZADAnimationContext back = dismiss(Animation::kTopToBottom);
        EXPECT_EQ(back.animatedViewController, presented);
        EXPECT_EQ(back.animatedViewStartFrame, container->bounds());
        // The dismissal ends the new view at the frame the presentation started it from. Its
        // picture starts where the presentation left the picture, and it ends at the ad's current
        // frame, y = 300, not the earlier 400.
        EXPECT_EQ(back.animatedViewEndFrame, shown.animatedViewStartFrame);
        EXPECT_EQ(back.draggableViewSnapshot != nullptr, draggable);
        EXPECT_EQ(back.draggableViewStartFrame, shown.draggableViewEndFrame);
        EXPECT_EQ(back.draggableViewEndFrame, draggable ? CGRectMake(0, 300, 320, 50) : CGRectZero);
        // The holder is put back at y = 400 so the next loop pass presents from the fixture's
        // original geometry.
        holder->setFrame(CGRectMake(0, 400, 320, 50));
    }
}

// The run uses a picture, bottom to top, over 0.5 seconds. The completion records whether the
// context finished.
TEST_F(FullScreenSwipeAnimationTest, ARunMovesTheViewsOverItsDurationAndEndsTheContext) {
    animation->setDraggableView(ad);
    animation->setDirection(Animation::kBottomToTop);
    animation->setTransitionDuration(0.5);
    animation->willAnimatePresentation();
    std::optional<bool> completed;
    const CGRect C = container->bounds();
    auto context =
        UIViewControllerContextTransitioning::initWithContainerFromToAnimatorInteractiveCompletion(
            container, {presenter, C, C}, {presented, CGRectZero, C}, animation, false,
            [&](bool done) { completed = done; });
    EXPECT_EQ(animation->transitionDuration(context), 0.5);
    animation->animateTransition(context);
    // Running the animation adds the presented view to the container. The picture is added last,
    // so it is drawn above the presented view.
    EXPECT_EQ(presented->view()->superview(), container);
    // The picture above the new view, both at their ends (animations are not drawn).
    const auto& subviews = container->subviews();
    ASSERT_GE(subviews.size(), 2u);
    EXPECT_EQ(subviews[subviews.size() - 2], presented->view());
    // Since animations are not drawn, the views take their end frames at once: the picture at the
    // bottom-to-top end of y = -50, and the new view filling the container.
    EXPECT_EQ(subviews.back()->frame(), CGRectMake(0, -50, 320, 50));
    EXPECT_EQ(presented->view()->frame(), C);
    // The completion has not fired after 0.4 seconds. It fires with true only once the full 0.5
    // second duration has passed.
    environment.fastForwardBy(0.4);
    EXPECT_FALSE(completed);
    environment.fastForwardBy(0.1);
    EXPECT_EQ(completed, std::optional<bool>(true));
}

} // namespace
