// The recognisers under mock time, fed by the touch injector: what each recognises and
// fails, what they report, and how they share touches with each other and the views.
#include "harness/TouchInjector.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"
#include "platform/uikit/UISwipeGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITouch.h"
#include "tests/platform/uikit/TouchFixture.h"

#include <numbers>

namespace {

using Log = std::vector<std::string>;
constexpr double kPi = std::numbers::pi;

// Answers each delegate question with its own flag, so a case can flip one without a subclass. By
// default recognisers may begin and receive touches but not recognise alongside another.
class Delegate : public UIGestureRecognizerDelegate {
public:
    bool begin = true;
    bool simultaneous = false;
    bool receive = true;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return begin; }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        UIGestureRecognizer&, UIGestureRecognizer&) override {
        return simultaneous;
    }
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer&, UITouch&) override {
        return receive;
    }
};

class UIGestureRecognizerTest : public TouchTest {
protected:
    // Most recognisers are attached to this 320 by 480 view, placed at (0, 0), so the test points
    // fall inside it.
    std::shared_ptr<UIView> area = addView(CGRectMake(0, 0, 320, 480));
};

TEST_F(UIGestureRecognizerTest, TapsAreCountedInPlaceAndInTime) {
    const CGPoint p = CGPointMake(100, 100);
    struct Case {
        const char* what;
        unsigned taps;
        unsigned touches;
        std::function<void()> play;
        long recognitions;
    };
    // Builds a case that taps p, lets pause seconds pass on the mock clock, then taps second. The
    // cases show that 0.5 s is too long for a second tap to count, and that a second tap 0.1 s
    // later but 30 points away is too far.
    auto tapTwice = [this, p](double pause, CGPoint second) {
        return [this, p, pause, second] {
            TouchInjector::tapAt(p);
            environment.fastForwardBy(pause);
            TouchInjector::tapAt(second);
        };
    };
    // Two fingers come down and lift together without moving.
    auto twoFingerTap = [p] { TouchInjector::pinch(p, 40, 40, 0.05); };
    // recognitions is how many times the tap ends. A double tap when one tap is wanted is
    // recognised twice, once per tap. A 6-point wobble over 0.03 s still taps, and a 50-point drag
    // doesn't.
    const Case cases[] = {
        {"one tap", 1, 1, [p] { TouchInjector::tapAt(p); }, 1},
        {"a double tap", 2, 1, [p] { TouchInjector::doubleTapAt(p); }, 1},
        {"a double tap, one tap wanted", 1, 1, [p] { TouchInjector::doubleTapAt(p); }, 2},
        {"one tap, two wanted", 2, 1, [p] { TouchInjector::tapAt(p); }, 0},
        {"two slow taps", 2, 1, tapTwice(0.5, p), 0},
        {"two slow taps, one wanted", 1, 1, tapTwice(0.5, p), 2},
        {"two taps apart", 2, 1, tapTwice(0.1, CGPointMake(130, 100)), 0},
        {"a drag", 1, 1, [p] { TouchInjector::drag(p, CGPointMake(150, 100), 0.1); }, 0},
        {"a wobble", 1, 1, [p] { TouchInjector::drag(p, CGPointMake(106, 100), 0.03); }, 1},
        {"two fingers", 1, 2, twoFingerTap, 1},
        {"two fingers, one wanted", 1, 1, twoFingerTap, 0},
        {"one finger, two wanted", 1, 2, [p] { TouchInjector::tapAt(p); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        auto tap = UITapGestureRecognizer::initWithTargetAction(target, logStates("tap"));
        tap->setNumberOfTapsRequired(c.taps);
        tap->setNumberOfTouchesRequired(c.touches);
        area->addGestureRecognizer(tap);
        c.play();
        // One second of mock time lets any recogniser waiting for a further tap give up before the
        // log is counted.
        environment.fastForwardBy(1);
        EXPECT_EQ(count("tap ended"), c.recognitions);
        // Only recognitions reach the log, so a failed attempt reports nothing to the target.
        EXPECT_EQ(log.size(), size_t(c.recognitions)) << "only recognitions are reported";
        // After recognising or failing, the recogniser is back at Possible, ready for the next
        // touches.
        EXPECT_EQ(tap->state(), UIGestureRecognizerState::Possible) << "reset for the next";
        // Removed so the next case's recogniser is the only one on area.
        area->removeGestureRecognizer(tap);
    }
}

TEST_F(UIGestureRecognizerTest, ASingleTapWaitingForADoubleTapToFail) {
    auto single = UITapGestureRecognizer::initWithTargetAction(target, logStates("single"));
    auto twice = UITapGestureRecognizer::initWithTargetAction(target, logStates("double"));
    twice->setNumberOfTapsRequired(2);
    // single may not recognise until twice has failed.
    single->requireGestureRecognizerToFail(twice);
    area->addGestureRecognizer(single);
    area->addGestureRecognizer(twice);

    TouchInjector::doubleTapAt(CGPointMake(50, 50));
    environment.fastForwardBy(1);
    // The double tap is recognised, which fails single through the dependency, so single reports
    // nothing.
    EXPECT_EQ(log, Log{"double ended"});

    log.clear();
    TouchInjector::tapAt(CGPointMake(50, 50));
    EXPECT_TRUE(log.empty()) << "the double tap may still come";
    // Once the multiple-tap interval passes without a second tap, twice fails and single is
    // released.
    environment.fastForwardBy(UITouch::kMultipleTapInterval);
    EXPECT_EQ(log, Log{"single ended"});
    // The location stays where the tap was after recognition.
    EXPECT_EQ(single->locationInView(area.get()), CGPointMake(50, 50));
}

TEST_F(UIGestureRecognizerTest, LongPressNeedsTheTimeWithTheFingerStill) {
    const CGPoint p = CGPointMake(100, 100);
    struct Case {
        const char* what;
        std::function<void()> play;
        Log expected;
    };
    // The minimum duration is 0.5 s, as checked below: 0.4 s is too short, 0.6 s is enough, and a
    // 50-point drag leaves before the time.
    const Case cases[] = {
        {"too short", [p] { TouchInjector::longPressAt(p, 0.4); }, {}},
        {"long enough",
         [p] { TouchInjector::longPressAt(p, 0.6); },
         {"press began", "press ended"}},
        {"moved away before the time",
         [p] { TouchInjector::drag(p, CGPointMake(150, 100), 1.0); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        auto press = UILongPressGestureRecognizer::initWithTargetAction(target, logStates("press"));
        area->addGestureRecognizer(press);
        c.play();
        // Gives any pending timer a chance to run before the log is compared.
        environment.fastForwardBy(1);
        EXPECT_EQ(log, c.expected);
        area->removeGestureRecognizer(press);
    }

    // Moving within the allowance, the press begins, then reports every move.
    log.clear();
    auto press = UILongPressGestureRecognizer::initWithTargetAction(target, logStates("press"));
    EXPECT_EQ(press->minimumPressDuration(), 0.5);
    EXPECT_EQ(press->allowableMovement(), 10);
    area->addGestureRecognizer(press);
    // 8 points of travel is within the allowance of 10, so the press begins once 0.5 s have passed
    // and each further move is reported as changed.
    TouchInjector::drag(p, CGPointMake(108, 100), 1.0);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "press began");
    EXPECT_EQ(log[1], "press changed");
    EXPECT_EQ(log.back(), "press ended");
    // With no view, the location is in window coordinates, which here is the drag's last point.
    EXPECT_EQ(press->locationInView(nullptr), CGPointMake(108, 100));
}

TEST_F(UIGestureRecognizerTest, PanReportsTranslationAndVelocity) {
    CGPoint translation, velocity;
    std::vector<UIGestureRecognizerState> states;
    auto pan = UIPanGestureRecognizer::initWithTargetAction(target, [&](UIGestureRecognizer& r) {
        auto& pan = static_cast<UIPanGestureRecognizer&>(r);
        states.push_back(pan.state());
        // Translation is read in area and velocity in the window; area is unscaled, so both come
        // out in the same units.
        translation = pan.translationInView(area.get());
        velocity = pan.velocityInView(nullptr);
    });
    area->addGestureRecognizer(pan);

    TouchInjector::drag(CGPointMake(100, 100), CGPointMake(200, 150), 0.3);
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), UIGestureRecognizerState::Began);
    EXPECT_EQ(states[1], UIGestureRecognizerState::Changed);
    EXPECT_EQ(states.back(), UIGestureRecognizerState::Ended);
    EXPECT_NEAR(translation.x, 100, 1e-9);
    EXPECT_NEAR(translation.y, 50, 1e-9);
    // The expected velocity is the travel over the drag's time: 100 / 0.3, about 333 points a
    // second across, and 50 / 0.3 down.
    EXPECT_NEAR(velocity.x, 100 / 0.3, 1e-6);
    EXPECT_NEAR(velocity.y, 50 / 0.3, 1e-6);

    // In a view drawn at twice the size, the same travel is half as many points.
    auto zoomed = addView(CGRectMake(0, 0, 100, 100));
    // Scaled by 2, zoomed sees the window's travel of 100 by 50 as 50 by 25 of its own points.
    zoomed->setTransform(CGAffineTransformMakeScale(2, 2));
    const CGPoint inZoomed = pan->translationInView(zoomed.get());
    EXPECT_NEAR(inZoomed.x, 50, 1e-9);
    EXPECT_NEAR(inZoomed.y, 25, 1e-9);
    pan->setTranslationInView(CGPointMake(5, 5), zoomed.get());
    // Setting the translation in zoomed converts it back: 5 there is 10 in the window.
    EXPECT_NEAR(pan->translationInView(nullptr).x, 10, 1e-9);
}

TEST_F(UIGestureRecognizerTest, PanTranslationResetEachStepAddsUpToTheWholeDrag) {
    CGPoint total{};
    auto pan = UIPanGestureRecognizer::initWithTargetAction(target, [&](UIGestureRecognizer& r) {
        auto& pan = static_cast<UIPanGestureRecognizer&>(r);
        const CGPoint step = pan.translationInView(nullptr);
        total.x += step.x;
        total.y += step.y;
        // Zeroing after each report makes the next report only the step since then, so the steps
        // sum to the whole 60 by 80.
        pan.setTranslationInView(CGPointZero, nullptr);
    });
    area->addGestureRecognizer(pan);
    TouchInjector::drag(CGPointMake(10, 10), CGPointMake(70, 90), 0.2);
    EXPECT_NEAR(total.x, 60, 1e-9);
    EXPECT_NEAR(total.y, 80, 1e-9);

    // Travel short of the threshold is no pan.
    log.clear();
    // A second target is added to the same pan. An 8-point drag falls short of the travel needed
    // to begin, so the logging target is never called.
    pan->addTargetAction(target, logStates("pan"));
    TouchInjector::drag(CGPointMake(10, 10), CGPointMake(18, 10), 0.2);
    EXPECT_TRUE(log.empty());
}

TEST_F(UIGestureRecognizerTest, PanLimitedInFingersIgnoresAnyOtherNumber) {
    // Drags with the given number of fingers, spaced 40 apart from x = 100 and all shifted right
    // by 80 * f over 0.3 s.
    const auto dragWith = [](size_t fingers) {
        TouchInjector::perform(TouchGesture::motion(
            [fingers](double f) {
                std::vector<CGPoint> points;
                for (size_t i = 0; i < fingers; ++i) {
                    points.push_back(CGPointMake(100 + 40.0 * i + 80 * f, 100));
                }
                return points;
            },
            0.3));
    };
    struct Case {
        size_t minimum, maximum;
        std::vector<size_t> ignored, recognised;
    };
    // One finger for a tool, two for the scroll view beneath it.
    for (const auto& c : {Case{1, 1, {2}, {1}}, Case{2, SIZE_MAX, {1}, {2, 3}}}) {
        SCOPED_TRACE(c.minimum);
        auto pan = UIPanGestureRecognizer::initWithTargetAction(target, logStates("pan"));
        pan->setMinimumNumberOfTouches(c.minimum);
        pan->setMaximumNumberOfTouches(c.maximum);
        area->addGestureRecognizer(pan);
        for (size_t fingers : c.ignored) {
            log.clear();
            dragWith(fingers);
            // Outside the allowed range the pan doesn't begin, so nothing is logged.
            EXPECT_TRUE(log.empty()) << fingers << " fingers";
        }
        for (size_t fingers : c.recognised) {
            log.clear();
            dragWith(fingers);
            ASSERT_FALSE(log.empty()) << fingers << " fingers";
            EXPECT_EQ(log.front(), "pan began");
        }
        area->removeGestureRecognizer(pan);
    }
}

TEST_F(UIGestureRecognizerTest, PanLimitedToOneFingerCountsNoTravelOfTwo) {
    CGPoint translation{};
    auto pan = UIPanGestureRecognizer::initWithTargetAction(target, [&](UIGestureRecognizer& r) {
        translation = static_cast<UIPanGestureRecognizer&>(r).translationInView(nullptr);
    });
    pan->setMaximumNumberOfTouches(1);
    area->addGestureRecognizer(pan);
    // By hand, as the injector's gestures keep their fingers down to the end: two fingers
    // drag 80 to the right, one lifts, and the other drags 30 down.
    double now = environment.mockClock().monotonicNow();
    const auto send = [&](UITouchSet touches) {
        UIApplication::sharedApplication()->sendEvent(
            UIEvent::initWithTouchesTimestamp(touches, now));
        environment.fastForwardBy(TouchGesture::kFrameInterval);
        now = environment.mockClock().monotonicNow();
    };
    auto first = UITouch::initWithWindowLocationTimestamp(window, CGPointMake(100, 100), now);
    auto second = UITouch::initWithWindowLocationTimestamp(window, CGPointMake(140, 100), now);
    // The first event carries both touches, 40 apart.
    send({first, second});
    first->setPhaseLocationTimestamp(UITouchPhase::Moved, CGPointMake(180, 100), now);
    second->setPhaseLocationTimestamp(UITouchPhase::Moved, CGPointMake(220, 100), now);
    // Both move 80 to the right while two are down, which the one-finger pan leaves uncounted.
    send({first, second});
    first->setPhaseLocationTimestamp(UITouchPhase::Stationary, CGPointZero, now);
    // The second finger lifts while the first holds still.
    second->setPhaseLocationTimestamp(UITouchPhase::Ended, CGPointMake(220, 100), now);
    send({first, second});
    // Now one finger moves 30 down from (180, 100), the only travel that may count.
    first->setPhaseLocationTimestamp(UITouchPhase::Moved, CGPointMake(180, 130), now);
    send({first});
    // A translation of (0, 30) shows the pan began only with the lone finger, ignoring the earlier
    // 80.
    EXPECT_EQ(pan->state(), UIGestureRecognizerState::Began);
    EXPECT_NEAR(translation.x, 0, 1e-9);
    EXPECT_NEAR(translation.y, 30, 1e-9);
    // Ends the last touch so no gesture stays open after the test.
    first->setPhaseLocationTimestamp(UITouchPhase::Ended, CGPointMake(180, 130), now);
    send({first});
}

TEST_F(UIGestureRecognizerTest, PinchScaleIsTheRatioOfDistances) {
    struct Case {
        double from, to, scale;
    };
    // The scale is the final distance over the starting one: 200 / 100 = 2 and 50 / 200 = 0.25.
    for (const auto& c : {Case{100, 200, 2}, Case{200, 50, 0.25}}) {
        SCOPED_TRACE(c.to);
        log.clear();
        double scale = 0, velocity = 0;
        auto pinch =
            UIPinchGestureRecognizer::initWithTargetAction(target, [&](UIGestureRecognizer& r) {
                auto& pinch = static_cast<UIPinchGestureRecognizer&>(r);
                log.push_back(stateName(pinch.state()));
                scale = pinch.scale();
                velocity = pinch.velocity();
            });
        area->addGestureRecognizer(pinch);
        TouchInjector::pinch(CGPointMake(160, 240), c.from, c.to, 0.3);
        EXPECT_EQ(log.front(), "began");
        EXPECT_EQ(log.back(), "ended");
        EXPECT_NEAR(scale, c.scale, 1e-9);
        // The velocity's sign follows the change in distance: positive when spreading and negative
        // when closing.
        EXPECT_GT(velocity * (c.to - c.from), 0) << "growing or shrinking, as the fingers go";
        area->removeGestureRecognizer(pinch);
    }
}

TEST_F(UIGestureRecognizerTest, PinchScaleSetMidwayMultipliesOn) {
    double product = 1;
    auto pinch =
        UIPinchGestureRecognizer::initWithTargetAction(target, [&](UIGestureRecognizer& r) {
            auto& pinch = static_cast<UIPinchGestureRecognizer&>(r);
            product *= pinch.scale();
            // Resetting to 1 makes each report the ratio since the last one, so their product is
            // 240 / 80 = 3.
            pinch.setScale(1);
        });
    area->addGestureRecognizer(pinch);
    TouchInjector::pinch(CGPointMake(160, 240), 80, 240, 0.3);
    EXPECT_NEAR(product, 3, 1e-9);
}

TEST_F(UIGestureRecognizerTest, RotationFollowsTheTurnOfTheFingers) {
    // Three quarters of a turn crosses the ±π seam of the angle.
    for (double radians : {kPi / 2, -kPi / 3, 1.5 * kPi}) {
        SCOPED_TRACE(radians);
        double rotation = 0;
        UIGestureRecognizerState last = UIGestureRecognizerState::Possible;
        auto rotate =
            UIRotationGestureRecognizer::initWithTargetAction(target, [&](UIGestureRecognizer& r) {
                rotation = static_cast<UIRotationGestureRecognizer&>(r).rotation();
                last = r.state();
            });
        area->addGestureRecognizer(rotate);
        // The fingers turn about (160, 240) through the given angle. For 1.5π the reported
        // rotation must keep counting past π rather than wrap to -π/2.
        TouchInjector::rotate(CGPointMake(160, 240), 60, radians, 0.5);
        EXPECT_EQ(last, UIGestureRecognizerState::Ended);
        EXPECT_NEAR(rotation, radians, 1e-9);
        area->removeGestureRecognizer(rotate);
    }
}

TEST_F(UIGestureRecognizerTest, OnlyOneRecogniserWinsUnlessADelegateAllowsBoth) {
    // inner lies within area, so the drag from (50, 50) starts on both and both pans see it.
    auto inner = addView(CGRectMake(0, 0, 200, 200), area);
    auto innerPan = UIPanGestureRecognizer::initWithTargetAction(target, logStates("inner"));
    auto outerPan = UIPanGestureRecognizer::initWithTargetAction(target, logStates("outer"));
    inner->addGestureRecognizer(innerPan);
    area->addGestureRecognizer(outerPan);
    auto innerDelegate = std::make_shared<Delegate>();
    auto outerDelegate = std::make_shared<Delegate>();
    innerPan->setDelegate(innerDelegate);
    outerPan->setDelegate(outerDelegate);
    const auto drag = [] { TouchInjector::drag(CGPointMake(50, 50), CGPointMake(150, 50), 0.1); };

    struct Case {
        const char* what;
        bool innerSimultaneous, outerSimultaneous, innerBegins;
        long innerEnded, outerEnded;
    };
    // Either delegate allowing simultaneous recognition is enough for both to end. When inner may
    // not begin, outer gets the drag instead.
    const Case cases[] = {
        {"the deepest wins", false, false, true, 1, 0},
        {"the inner delegate allows both", true, false, true, 1, 1},
        {"the outer delegate allows both", false, true, true, 1, 1},
        {"the inner one may not begin", false, false, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        innerDelegate->simultaneous = c.innerSimultaneous;
        outerDelegate->simultaneous = c.outerSimultaneous;
        innerDelegate->begin = c.innerBegins;
        drag();
        EXPECT_EQ(count("inner ended"), c.innerEnded);
        EXPECT_EQ(count("outer ended"), c.outerEnded);
        // Began counts matching the ended counts show that a losing recogniser never begins at
        // all.
        EXPECT_EQ(count("inner began"), c.innerEnded);
        EXPECT_EQ(count("outer began"), c.outerEnded);
    }
}

TEST_F(UIGestureRecognizerTest, TouchesKeptFromARecogniserGoToTheView) {
    auto view = addRecordingView("view", CGRectMake(0, 0, 200, 200), area);
    auto tap = UITapGestureRecognizer::initWithTargetAction(target, logStates("tap"));
    view->addGestureRecognizer(tap);
    auto delegate = std::make_shared<Delegate>();
    // Refused the touch, the tap never sees it, and the view gets its touches undisturbed.
    delegate->receive = false;
    tap->setDelegate(delegate);
    TouchInjector::tapAt(CGPointMake(50, 50));
    EXPECT_EQ(log, (Log{"view began", "view ended"}));

    // Disabled, the same.
    log.clear();
    delegate->receive = true;
    // A disabled recogniser leaves the view's touches alone the same way.
    tap->setEnabled(false);
    TouchInjector::tapAt(CGPointMake(50, 50));
    EXPECT_EQ(log, (Log{"view began", "view ended"}));

    // Enabled again, with its target gone: it still takes the tap, but calls nothing.
    log.clear();
    tap->setEnabled(true);
    // With the fixture's target released, the tap still recognises, so the view's touch is
    // cancelled, yet no action runs.
    target.reset();
    TouchInjector::tapAt(CGPointMake(50, 50));
    EXPECT_EQ(log, (Log{"view began", "view cancelled"}));
}

TEST_F(UIGestureRecognizerTest, DisablingARecogniserUnderWayCancelsIt) {
    auto press = UILongPressGestureRecognizer::initWithTargetAction(target, logStates("press"));
    // A second action disables the press as soon as it begins.
    press->addTargetAction(target, [](UIGestureRecognizer& r) {
        if (r.state() == UIGestureRecognizerState::Began) {
            r.setEnabled(false);
        }
    });
    area->addGestureRecognizer(press);
    TouchInjector::longPressAt(CGPointMake(50, 50), 1);
    // Disabling mid-gesture cancels it, which the logging target hears, and then the recogniser
    // resets to Possible.
    EXPECT_EQ(log, (Log{"press began", "press cancelled"}));
    EXPECT_EQ(press->state(), UIGestureRecognizerState::Possible);
}

TEST_F(UIGestureRecognizerTest, AControlKeepsItsTapsFromATapRecogniserAround) {
    auto button = UIButton::initWithFrame(CGRectMake(10, 10, 80, 40));
    area->addSubview(button);
    button->addTargetActionForControlEvents(
        target, [this](UIControl&) { log.push_back("button"); }, UIControlEventTouchUpInside);
    auto tap = UITapGestureRecognizer::initWithTargetAction(target, logStates("tap"));
    auto twice = UITapGestureRecognizer::initWithTargetAction(target, logStates("double"));
    twice->setNumberOfTapsRequired(2);
    area->addGestureRecognizer(tap);
    area->addGestureRecognizer(twice);

    TouchInjector::tapAt(CGPointMake(50, 30));
    // (50, 30) is inside the button, which takes the single tap, and neither tap recogniser on
    // area reports.
    EXPECT_EQ(log, Log{"button"});
    log.clear();
    TouchInjector::tapAt(CGPointMake(200, 200));
    // Away from the button, the tap recogniser ends. One second of mock time lets the double-tap
    // recogniser fail, which reports nothing.
    environment.fastForwardBy(1);
    EXPECT_EQ(log, Log{"tap ended"});
    // Only single taps are the control's.
    log.clear();
    TouchInjector::doubleTapAt(CGPointMake(50, 30));
    // A double tap on the button still goes to the double-tap recogniser.
    EXPECT_EQ(count("double ended"), 1);
}

// A swipe is quick, long enough and straight along an allowed direction; it is recognised
// while the finger is still travelling.
TEST_F(UIGestureRecognizerTest, SwipeNeedsQuickStraightTravelInItsDirection) {
    const CGPoint p = CGPointMake(60, 200);
    struct Case {
        const char* what;
        unsigned direction;
        CGPoint to;
        double seconds;
        Log expected;
    };
    // 140 right and 10 down in 0.2 s passes. 40 right is too short, 140 in 2 s is too slow, and
    // 100 right with 100 down is too steep. 50 left is the wrong way, and 100 up passes when up is
    // allowed.
    const Case cases[] = {
        {"right, quick and straight",
         UISwipeGestureRecognizerDirectionRight,
         CGPointMake(200, 210),
         0.2,
         {"swipe ended"}},
        {"right, too short",
         UISwipeGestureRecognizerDirectionRight,
         CGPointMake(100, 200),
         0.2,
         {}},
        {"right, too slow", UISwipeGestureRecognizerDirectionRight, CGPointMake(200, 200), 2, {}},
        {"right, too steep",
         UISwipeGestureRecognizerDirectionRight,
         CGPointMake(160, 300),
         0.2,
         {}},
        {"left when right is wanted",
         UISwipeGestureRecognizerDirectionRight,
         CGPointMake(10, 200),
         0.1,
         {}},
        {"up among the allowed",
         UISwipeGestureRecognizerDirectionRight | UISwipeGestureRecognizerDirectionUp,
         CGPointMake(60, 100),
         0.2,
         {"swipe ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        auto swipe = UISwipeGestureRecognizer::initWithTargetAction(target, logStates("swipe"));
        swipe->setDirection(c.direction);
        area->addGestureRecognizer(swipe);
        TouchInjector::drag(p, c.to, c.seconds);
        // Runs any pending work so that a swipe finishing after the drag is logged before the
        // comparison.
        environment.runUntilIdle();
        EXPECT_EQ(log, c.expected);
        area->removeGestureRecognizer(swipe);
    }
}

} // namespace
