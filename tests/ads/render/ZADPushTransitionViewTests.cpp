// The rotating view of the attribution badge: still with one view, the next view pushed in
// from the top every animation + presentation seconds (never faster than the floor, however
// short the server's durations), and one step alive after changes.
#include "ads/render/ZADPushTransitionView.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/quartzcore/CATransition.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

namespace {

// A 60×30 view on the mock clock, fed 20×10 views, so centring and stepping can be checked
// exactly.
class PushTransitionViewTest : public ::testing::Test {
protected:
    std::vector<std::shared_ptr<UIView>> makeViews(size_t count) {
        std::vector<std::shared_ptr<UIView>> views;
        for (size_t index = 0; index < count; ++index) {
            views.push_back(UIView::initWithFrame(CGRectMake(0, 0, 20, 10)));
        }
        return views;
    }
    // The animation stored under kPushAnimationKey on the clipping view's layer, cast to
    // CATransition; null while no push is attached.
    std::shared_ptr<CATransition> push() const {
        return std::dynamic_pointer_cast<CATransition>(
            view->clippingView()->layer()->animationForKey(
                ZADPushTransitionView::kPushAnimationKey));
    }

    TaskEnvironment environment;
    std::shared_ptr<ZADPushTransitionView> view =
        ZADPushTransitionView::initWithFrame(CGRectMake(0, 0, 60, 30));
};

// (30, 15) is the middle of the 60×30 frame. A minute of mock time brings no step while there is
// only one view.
TEST_F(PushTransitionViewTest, OneViewIsShownCentredAndNeverAnimates) {
    auto views = makeViews(1);
    view->setViews(views);
    EXPECT_EQ(view->currentView(), views[0]);
    EXPECT_EQ(views[0]->superview(), view->clippingView());
    EXPECT_EQ(views[0]->center().x, 30);
    EXPECT_EQ(views[0]->center().y, 15);
    environment.fastForwardBy(60);
    EXPECT_FALSE(push());
    EXPECT_EQ(view->currentView(), views[0]);
}

// With the default durations the step falls at exactly 5 s: not at 4.9, but at 5.0. The outgoing
// view leaves its superview, and the push takes 1 s from the top with ease-in-ease-out. After
// another 5 s, two views wrap back to index 0.
TEST_F(PushTransitionViewTest, TheSecondViewIsPushedFromTheTopAfterFiveSeconds) {
    auto views = makeViews(2);
    view->setViews(views);
    environment.fastForwardBy(4.9);
    EXPECT_EQ(view->currentView(), views[0]);
    EXPECT_FALSE(push());
    environment.fastForwardBy(0.1);
    EXPECT_EQ(view->currentView(), views[1]);
    EXPECT_FALSE(views[0]->superview());
    ASSERT_TRUE(push());
    EXPECT_EQ(push()->type(), kCATransitionPush);
    EXPECT_EQ(push()->subtype(), kCATransitionFromTop);
    EXPECT_EQ(push()->duration(), 1.0);
    EXPECT_EQ(push()->timingFunction(), kCAMediaTimingFunctionEaseInEaseOut);
    environment.fastForwardBy(5);
    EXPECT_EQ(view->currentView(), views[0]);
}

// At 2 s the durations become 0.5 + 1.5 = 2 s, counted from that change. So with three views the
// index becomes 1 at 4 s, 2 at 6 s and 0 again at 8 s.
TEST_F(PushTransitionViewTest, ChangingDurationsWithinAPeriodLeavesOneStepAlive) {
    auto views = makeViews(3);
    view->setViews(views);
    environment.fastForwardBy(2);
    view->setAnimationDuration(0.5);
    view->setPresentationDuration(1.5);
    // The steps scheduled before the changes are dead: one step every 2 s from the last
    // change, not three.
    environment.fastForwardBy(2);
    EXPECT_EQ(view->currentViewIndex(), 1u);
    EXPECT_EQ(view->currentView(), views[1]);
    environment.fastForwardBy(2);
    EXPECT_EQ(view->currentViewIndex(), 2u);
    environment.fastForwardBy(2);
    EXPECT_EQ(view->currentViewIndex(), 0u);
}

// Zero, negative and tiny durations all fall below kMinimumStepPeriod. The first step comes at the
// floor and not 0.01 earlier, and the next one a full floor later. Each case builds a fresh view.
TEST_F(PushTransitionViewTest, ServerDurationsTooShortStillStepNoFasterThanTheFloor) {
    struct Case {
        double animation;
        double presentation;
    };
    for (const Case& durations : {Case{0, 0}, Case{-5, 1}, Case{0.1, 0.05}}) {
        SCOPED_TRACE(testing::Message() << durations.animation << " + " << durations.presentation);
        view = ZADPushTransitionView::initWithFrame(CGRectMake(0, 0, 60, 30));
        view->setAnimationDuration(durations.animation);
        view->setPresentationDuration(durations.presentation);
        view->setViews(makeViews(3));
        environment.fastForwardBy(ZADPushTransitionView::kMinimumStepPeriod - 0.01);
        EXPECT_EQ(view->currentViewIndex(), 0u);
        environment.fastForwardBy(0.01);
        EXPECT_EQ(view->currentViewIndex(), 1u);
        environment.fastForwardBy(ZADPushTransitionView::kMinimumStepPeriod);
        EXPECT_EQ(view->currentViewIndex(), 2u);
    }
}

// Releasing the only strong reference must destroy the view even while a step is pending, so the
// scheduled steps hold no strong reference to it. The ten seconds afterwards let any pending step
// fire after the view has gone.
TEST_F(PushTransitionViewTest, AViewLetGoEndsItsRotation) {
    auto views = makeViews(2);
    view->setViews(views);
    std::weak_ptr<ZADPushTransitionView> weak = view;
    view.reset();
    EXPECT_TRUE(weak.expired());
    environment.fastForwardBy(10);
}

} // namespace
