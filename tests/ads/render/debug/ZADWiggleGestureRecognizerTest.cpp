// The debug wiggle: forward, back, forward, back along its axis, each of the first three
// strokes at least 15 points, little drift across, recognised when the finger lifts in
// the fourth stroke.
#include "ads/render/debug/ZADWiggleGestureRecognizer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

#include <vector>

namespace {

// The window is made key and visible with the controller as root, so events sent through
// UIApplication reach views added to the controller's view.
class WiggleGestureRecognizerTest : public ::testing::Test {
protected:
    WiggleGestureRecognizerTest() {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }

    // Plays the fingers' paths (all the same length) as one gesture on a view with a
    // wiggle recogniser on `axis`; how many times it was recognised.
    int play(int64_t axis, const std::vector<std::vector<CGPoint>>& paths) {
        // A fresh view and recogniser on each call, so no recogniser state carries from one case
        // to the next. The callback counts only Recognized states.
        auto view = UIView::initWithFrame(CGRectMake(0, 0, 320, 480));
        screen->view()->addSubview(view);
        auto recognizer = ZADWiggleGestureRecognizer::initWithGestureAxis(axis);
        int recognised = 0;
        recognizer->addTargetAction(target, [&](UIGestureRecognizer& r) {
            if (r.state() == UIGestureRecognizerState::Recognized) {
                ++recognised;
            }
        });
        view->addGestureRecognizer(recognizer);
        // Every event uses the same timestamp, so only the positions decide the outcome.
        const double now = environment.mockClock().monotonicNow();
        UITouchSet touches;
        for (const auto& path : paths) {
            touches.insert(UITouch::initWithWindowLocationTimestamp(window, path[0], now));
        }
        const auto send = [&] {
            UIApplication::sharedApplication()->sendEvent(
                UIEvent::initWithTouchesTimestamp(touches, now));
        };
        send();
        // Each step moves every finger in one event. Paths are matched to touches by the set's
        // iteration order, which must stay the same between events.
        for (size_t step = 1; step < paths[0].size(); ++step) {
            size_t finger = 0;
            for (const auto& touch : touches) {
                touch->setPhaseLocationTimestamp(UITouchPhase::Moved, paths[finger++][step], now);
            }
            send();
        }
        size_t finger = 0;
        for (const auto& touch : touches) {
            // Each finger lifts at its path's last point, which is where a wiggle is recognised.
            touch->setPhaseLocationTimestamp(UITouchPhase::Ended, paths[finger++].back(), now);
        }
        send();
        environment.runUntilIdle();
        // Removed so the next play() view has no sibling with a recogniser.
        view->removeFromSuperview();
        return recognised;
    }

    TaskEnvironment environment;
    std::shared_ptr<NSObject> target = std::make_shared<NSObject>();
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UIViewController> screen = UIViewController::init();
};

// A path along x at height 200.
std::vector<CGPoint> alongX(std::initializer_list<double> xs) {
    std::vector<CGPoint> path;
    for (double x : xs) {
        path.push_back(CGPointMake(x, 200));
    }
    return path;
}

// Axis 0 is x. In the small moves case the strokes are 16, 16 and 16 points, then 6 back. A stroke
// of 14 is one short of the 15 needed, and 6 points of drift on y is too much.
TEST_F(WiggleGestureRecognizerTest, RecognisesFourStrokesAndNothingLess) {
    struct Case {
        const char* what;
        std::vector<CGPoint> path;
        int recognised;
    };
    const Case cases[] = {
        {"a wiggle", alongX({100, 120, 100, 120, 100}), 1},
        {"a wiggle in small moves", alongX({100, 108, 116, 108, 100, 108, 116, 110}), 1},
        {"a fourth stroke of one point", alongX({100, 120, 100, 120, 119}), 1},
        {"a pause in a stroke", alongX({100, 120, 120, 100, 120, 100}), 1},
        {"lifted after three strokes", alongX({100, 120, 100, 120}), 0},
        {"a first move backwards", alongX({100, 80, 100, 80, 100}), 0},
        {"a turn after 14 points", alongX({100, 114, 100, 120, 100}), 0},
        {"a fifth stroke", alongX({100, 120, 100, 120, 100, 120}), 0},
        {"drift across the axis",
         {CGPointMake(100, 200), CGPointMake(120, 206), CGPointMake(100, 206),
          CGPointMake(120, 206), CGPointMake(100, 206)},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is played with a single finger.
        EXPECT_EQ(play(0, {c.path}), c.recognised);
    }
}

TEST_F(WiggleGestureRecognizerTest, TheVerticalAxisAndTwoFingers) {
    std::vector<CGPoint> vertical;
    for (double y : {100, 120, 100, 120, 100}) {
        vertical.push_back(CGPointMake(50, y));
    }
    // Axis 1 takes the same wiggle along y, and axis 0 does not.
    EXPECT_EQ(play(1, {vertical}), 1);
    EXPECT_EQ(play(0, {vertical}), 0);
    // Two fingers are not recognised, even when each one draws a full wiggle.
    EXPECT_EQ(play(0, {alongX({100, 120, 100, 120, 100}), alongX({200, 220, 200, 220, 200})}), 0);
}

} // namespace
