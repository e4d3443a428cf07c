// Finding views by label as a user sees them, where to tap them, and the shapes of the
// scripted gestures.
#include "harness/TouchInjector.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

// A window holding a full-size container, which holds a 100x40 view labelled "Go" at 100,100.
class TouchInjectorFindTest : public ::testing::Test {
protected:
    TouchInjectorFindTest() {
        window->addSubview(container);
        container->addSubview(view);
        view->setAccessibilityLabel("Go");
    }
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UIView> container = UIView::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UIView> view = UIView::initWithFrame(CGRectMake(100, 100, 100, 40));
};

// Each case builds its own container and a view labelled "Here", and removes them again at the
// end, so one case's change never reaches the next; the fixture's "Go" view stays in place
// throughout.
TEST_F(TouchInjectorFindTest, OnlyViewsAUserCouldTapAreFound) {
    struct Case {
        const char* what;
        std::function<void(UIView& container, UIView& view)> change;
        size_t found;
    };
    // A view half off the screen (270 to 370 in a 320-point window) is still found, since part of
    // it can be reached. One fully at 400 is not found, and neither is a view with an alpha of 0.
    const Case cases[] = {
        {"as it is", [](UIView&, UIView&) {}, 1},
        {"another label", [](UIView&, UIView& v) { v.setAccessibilityLabel("Stop"); }, 0},
        {"hidden", [](UIView&, UIView& v) { v.setHidden(true); }, 0},
        {"transparent", [](UIView&, UIView& v) { v.setAlpha(0); }, 0},
        {"in a hidden view", [](UIView& c, UIView&) { c.setHidden(true); }, 0},
        {"in a view taking no touches",
         [](UIView& c, UIView&) { c.setUserInteractionEnabled(false); }, 0},
        {"taking no touches", [](UIView&, UIView& v) { v.setUserInteractionEnabled(false); }, 0},
        {"off screen", [](UIView&, UIView& v) { v.setFrame(CGRectMake(400, 100, 100, 40)); }, 0},
        {"half off screen", [](UIView&, UIView& v) { v.setFrame(CGRectMake(270, 100, 100, 40)); },
         1},
        {"clipped away",
         [](UIView& c, UIView&) {
             // The 50x50 container ends well before the view at 100,100, so the view falls outside
             // what is shown.
             c.setFrame(CGRectMake(0, 0, 50, 50));
             c.setClipsToBounds(true);
         },
         0},
        // Drawn, but a finger cannot reach it: hit testing stops at the parent's bounds.
        {"outside a view that does not clip",
         [](UIView& c, UIView&) { c.setFrame(CGRectMake(0, 0, 50, 50)); }, 0},
        {"covered by another view",
         [](UIView& c, UIView&) {
             // Added after the view, this full-size view lies in front of it and takes any touch
             // at the view's position.
             c.addSubview(UIView::initWithFrame(CGRectMake(0, 0, 320, 480)));
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto container = UIView::initWithFrame(CGRectMake(0, 0, 320, 480));
        auto view = UIView::initWithFrame(CGRectMake(100, 100, 100, 40));
        view->setAccessibilityLabel("Here");
        window->addSubview(container);
        container->addSubview(view);
        c.change(*container, *view);
        EXPECT_EQ(TouchInjector::viewsWithLabel(window, "Here").size(), c.found);
        container->removeFromSuperview();
    }
    // With no window, nothing is found.
    EXPECT_TRUE(TouchInjector::viewsWithLabel(nullptr, "Go").empty());
}

// A button's title counts as its label, and views inside the button are searched as well. A
// disabled button drops out together with everything it holds: `inside` is found only while the
// button is enabled.
TEST_F(TouchInjectorFindTest, ButtonsAreFoundByTitleWhileEnabled) {
    auto button = UIButton::initWithFrame(CGRectMake(10, 10, 80, 30));
    button->setTitleForState("Go", UIControlStateNormal);
    auto inside = UIView::initWithFrame(CGRectMake(0, 0, 10, 10));
    inside->setAccessibilityLabel("Go");
    button->addSubview(inside);
    container->addSubview(button);
    // Back to front: the fixture's view, then the button and what it holds.
    EXPECT_EQ(TouchInjector::viewsWithLabel(window, "Go"),
              (std::vector<std::shared_ptr<UIView>>{view, button, inside}));
    button->setEnabled(false);
    EXPECT_EQ(TouchInjector::viewsWithLabel(window, "Go"),
              (std::vector<std::shared_ptr<UIView>>{view}));
}

TEST_F(TouchInjectorFindTest, TheTapPointIsTheCentreOfWhatIsOnScreen) {
    // The centre of a view that is fully on screen: 100+50 across, 100+20 down.
    EXPECT_EQ(TouchInjector::tapPointOfView(*view), CGPointMake(150, 120));
    // Moving the container down 20 points shifts the view by the same amount in window
    // coordinates. The view runs from 220 to 420 across, but the window ends at 320, so only 220
    // to 320 shows and its centre is 270; down, 20 to 60 has its centre at 40.
    container->setFrame(CGRectMake(0, 20, 320, 460));
    view->setFrame(CGRectMake(220, 0, 200, 40));
    EXPECT_EQ(TouchInjector::tapPointOfView(*view), CGPointMake(270, 40));
}

TEST(TouchGesture, ShapesOfTheGestures) {
    const TouchGesture tap = TouchGesture::tap(CGPointMake(1, 2));
    // A tap is two frames for one finger: Began, then Ended.
    ASSERT_EQ(tap.frames().size(), 2u);
    EXPECT_EQ(tap.frames()[0].fingers[0].phase, UITouchPhase::Began);
    EXPECT_EQ(tap.frames()[1].fingers[0].phase, UITouchPhase::Ended);
    EXPECT_EQ(tap.duration(), TouchGesture::kTapDuration);

    // The second tap of a double tap lands well within the multiple-tap interval.
    const TouchGesture twice = TouchGesture::doubleTap(CGPointMake(1, 2));
    ASSERT_EQ(twice.frames().size(), 4u);
    // Frame 1 ends the first tap and frame 2 begins the second.
    EXPECT_LT(twice.frames()[2].time - twice.frames()[1].time, UITouch::kMultipleTapInterval);

    // Even an instant drag moves twice, and ends where it was going.
    for (double seconds : {0.0, -1.0, 0.001, 0.5}) {
        // A duration of zero or below still yields a move and an ending at the target, and a
        // negative duration counts as zero.
        SCOPED_TRACE(seconds);
        const TouchGesture drag =
            TouchGesture::drag(CGPointMake(0, 0), CGPointMake(30, 40), seconds);
        const auto& frames = drag.frames();
        ASSERT_GE(frames.size(), 4u);
        EXPECT_EQ(frames[1].fingers[0].phase, UITouchPhase::Moved);
        EXPECT_EQ(frames.back().fingers[0].phase, UITouchPhase::Ended);
        EXPECT_EQ(frames.back().fingers[0].location, CGPointMake(30, 40));
        EXPECT_EQ(drag.duration(), std::max(seconds, 0.0));
    }
    EXPECT_EQ(TouchGesture::drag({}, {}, 0.5).frames().size(), 32u) << "a move every 1/60 s";

    // Held still first: the first move comes only after the hold.
    const TouchGesture held = TouchGesture::pressAndDrag({}, CGPointMake(30, 40), 0.6, 0.2);
    ASSERT_GE(held.frames().size(), 3u);
    EXPECT_EQ(held.frames()[0].time, 0);
    EXPECT_GT(held.frames()[1].time, 0.6);
    EXPECT_EQ(held.frames()[1].fingers[0].phase, UITouchPhase::Moved);
    EXPECT_DOUBLE_EQ(held.duration(), 0.8);

    // Two fingers, their distance and angle as asked.
    const TouchGesture pinchGesture = TouchGesture::pinch(CGPointMake(100, 100), 50, 150, 0.2);
    const auto& pinch = pinchGesture.frames();
    const auto distance = [](const TouchGesture::Frame& frame) {
        const CGPoint a = frame.fingers[0].location, b = frame.fingers[1].location;
        // The distance between the two fingers in a frame.
        return std::hypot(a.x - b.x, a.y - b.y);
    };
    EXPECT_DOUBLE_EQ(distance(pinch.front()), 50);
    EXPECT_DOUBLE_EQ(distance(pinch.back()), 150);
    const TouchGesture turnGesture =
        TouchGesture::rotate(CGPointMake(100, 100), 30, std::numbers::pi / 2, 0.2);
    const auto& turn = turnGesture.frames();
    // After a quarter turn, the second finger lies 30 points straight down from the centre, at
    // 100,130.
    EXPECT_NEAR(turn.back().fingers[1].location.x, 100, 1e-9);
    EXPECT_NEAR(turn.back().fingers[1].location.y, 130, 1e-9);

    // A wiggle: out and back twice along x, turning three times, lifting where it began.
    const TouchGesture wiggleGesture = TouchGesture::wiggle(CGPointMake(100, 200), 40, 0.3);
    const auto& wiggle = wiggleGesture.frames();
    ASSERT_GE(wiggle.size(), 10u);
    int turns = 0;
    double furthest = 0;
    // Frame 0 is skipped as the starting point. A turn is any frame where the x step before it and
    // the x step after it have opposite signs; a step of zero does not count as a turn.
    for (size_t i = 1; i < wiggle.size(); ++i) {
        const CGPoint at = wiggle[i].fingers[0].location;
        EXPECT_EQ(at.y, 200);
        furthest = std::max(furthest, at.x - 100);
        if (i + 1 < wiggle.size()) {
            const double before = at.x - wiggle[i - 1].fingers[0].location.x;
            const double after = wiggle[i + 1].fingers[0].location.x - at.x;
            turns += before * after < 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(turns, 3);
    EXPECT_DOUBLE_EQ(furthest, 40);
    EXPECT_EQ(wiggle.back().fingers[0].phase, UITouchPhase::Ended);
    EXPECT_EQ(wiggle.back().fingers[0].location, CGPointMake(100, 200));
}

} // namespace
