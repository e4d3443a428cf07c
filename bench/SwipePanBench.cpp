// One pan update of a swipe to the store sheet, on the main thread, while the interactive
// presentation runs: a finger's move event through the application's event delivery, the
// pan recogniser, the swipe's interactive transition and its progress formula, to the
// sheet and the ad's picture placed between their ends. The goal is under 2 ms (a finger
// at 120 Hz followed). Side by side with the anchor: the same move event to a pan
// recogniser whose handler drags a view of the same size by the finger (the plain way to
// make a view follow a finger). "vsPlainDrag" is our time over the anchor's; "updateMs"
// our time per update.
#include "AdBenchWindow.h"
#include "SideBySide.h"
#include "ads/render/transitions/ZADPercentDrivenUserInteractionAnimationController.h"
#include "ads/render/transitions/ZADViewControllerFullScreenSwipeAnimation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// A finger held down in a window, moved up and down by a few points per event.
class HeldFinger {
public:
    HeldFinger(const std::shared_ptr<UIWindow>& window, const CGPoint& start) : at_(start) {
        touch_ = UITouch::initWithWindowLocationTimestamp(window, at_, time_);
        send();
        // Far enough to begin any pan.
        for (int step = 0; step < 3; ++step) {
            move(-8);
        }
    }
    void wiggle() {
        move(up_ ? -3 : 3);
        up_ = !up_;
    }

private:
    void move(double dy) {
        at_.y += dy;
        time_ += 1.0 / 120;
        touch_->setPhaseLocationTimestamp(UITouchPhase::Moved, at_, time_);
        send();
    }
    void send() {
        UIApplication::sharedApplication()->sendEvent(
            UIEvent::initWithTouchesTimestamp(UITouchSet{touch_}, time_));
    }

    std::shared_ptr<UITouch> touch_;
    CGPoint at_;
    double time_ = 1;
    bool up_ = true;
};

// The swipe as the slot's does it: a banner whose pan presents a sheet interactively and
// drives it; and, in a window of its own, the anchor's draggable view.
struct SwipeRig {
    AdBenchWindow app;
    std::shared_ptr<NSObject> target = std::make_shared<NSObject>();
    std::shared_ptr<UIView> banner = UIView::initWithFrame(CGRectMake(0, 600, 375, 50));
    std::shared_ptr<ZADViewControllerFullScreenSwipeAnimation> animation =
        ZADViewControllerFullScreenSwipeAnimation::init();
    std::shared_ptr<ZADPercentDrivenUserInteractionAnimationController> controller =
        ZADPercentDrivenUserInteractionAnimationController::initWithAnimation(animation);
    std::shared_ptr<UIViewController> sheet = UIViewController::init();
    std::shared_ptr<UIWindow> plainWindow = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<UIView> dragged = UIView::initWithFrame(CGRectMake(0, 600, 375, 50));
    std::unique_ptr<HeldFinger> swiping;
    std::unique_ptr<HeldFinger> dragging;

    SwipeRig() {
        app.root()->view()->addSubview(banner);
        animation->setDirection(ZADViewControllerFullScreenSwipeAnimation::kBottomToTop);
        animation->setDraggableView(banner);
        animation->setTransitionDuration(1);
        sheet->setTransitioningDelegate(controller);
        auto pan =
            UIPanGestureRecognizer::initWithTargetAction(target, [this](UIGestureRecognizer& r) {
                auto& pan = static_cast<UIPanGestureRecognizer&>(r);
                if (pan.state() == UIGestureRecognizerState::Began) {
                    animation->setStartY(pan.locationInView(nullptr).y);
                    app.root()->presentViewControllerAnimatedCompletion(sheet, true, nullptr);
                }
                controller->handlePanGesture(pan);
            });
        banner->addGestureRecognizer(pan);
        swiping = std::make_unique<HeldFinger>(app.window(), CGPointMake(180, 640));

        plainWindow->addSubview(dragged);
        auto drag =
            UIPanGestureRecognizer::initWithTargetAction(target, [this](UIGestureRecognizer& r) {
                const CGPoint at = r.locationInView(nullptr);
                dragged->setFrame(CGRectMake(0, at.y - 25, 375, 50));
            });
        dragged->addGestureRecognizer(drag);
        dragging = std::make_unique<HeldFinger>(plainWindow, CGPointMake(180, 640));
    }
    bool presenting() const { return controller->isInteracting(); }
};

void BM_SwipePanUpdate(benchmark::State& state) {
    static auto* rig = new SwipeRig();
    if (!rig->presenting()) {
        state.SkipWithError("the swipe's presentation did not start");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{};
    state.counters["vsPlainDrag"] = timeSideBySide(
        state,
        [&] {
            const auto start = Clock::now();
            rig->swiping->wiggle();
            ours += Clock::now() - start;
        },
        [&] { rig->dragging->wiggle(); });
    state.counters["updateMs"] =
        std::chrono::duration<double, std::milli>(ours).count() / double(state.iterations());
    if (!rig->presenting()) {
        state.SkipWithError("the presentation ended under the finger");
    }
}
BENCHMARK(BM_SwipePanUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
