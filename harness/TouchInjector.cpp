/*
 * Plays TouchGesture frames into the key window as UIEvents and finds the views a finger could
 * tap. performAsync builds a Playback that sends the first frame at once and arms a main run-loop
 * timer for each later frame; the pointer each timer captures keeps the playback alive. perform
 * waits through the configured Wait until the completion marks the end. Fingers left down by press
 * or move pieces pass between playbacks through the shared heldTouches map, which resetForTesting
 * empties along with the Wait. The view search walks the window's tree, keeps the shown views that
 * take touches, and drops any that hit testing at their tap point would not reach.
 */
#include "harness/TouchInjector.h"

#include "harness/HarnessResetStage.h"
#include "platform/base/Clock.h"
#include "platform/base/NSRunLoop.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct WaitSetting {
    std::mutex mutex;
    TouchInjector::Wait wait;
};

WaitSetting& waitSetting() {
    static WaitSetting setting;
    return setting;
}

void waitFor(double seconds) {
    TouchInjector::Wait wait;
    {
        // The wait is copied under the lock and called outside it, so a long wait does not hold
        // the mutex, and setWait can be called from inside a wait.
        std::lock_guard lock(waitSetting().mutex);
        wait = waitSetting().wait;
    }
    if (wait) {
        wait(seconds);
    } else {
        NSRunLoop::mainRunLoop().runForSeconds(seconds);
    }
}

// The fingers the last gesture left down, by finger id; the next gesture goes on with them.
std::map<int, std::shared_ptr<UITouch>>& heldTouches() {
    static std::map<int, std::shared_ptr<UITouch>> touches;
    return touches;
}

} // namespace

// One gesture being played: the fingers down so far and the frame to come. Each frame's
// timer owns the playback until the next is armed.
class TouchInjector::Playback : public std::enable_shared_from_this<Playback> {
public:
    Playback(TouchGesture gesture, std::shared_ptr<UIWindow> window, Completion completion)
        : gesture_(std::move(gesture)), window_(std::move(window)),
          completion_(std::move(completion)) {
        if (gesture_.continuesHeldFinger()) {
            // The held fingers move into this playback, and the shared map stays empty until the
            // piece ends. A continuing piece with nothing held starts with no touches, so its
            // Moved or Ended frames reach no touch.
            touches_ = std::exchange(heldTouches(), {});
        }
    }

    void playNextFrame() {
        const auto& frames = gesture_.frames();
        if (next_ >= frames.size()) {
            // Hands the fingers still down back for the next piece; a piece that lifted its finger
            // hands back an empty map. A non-continuing gesture's touches are not kept.
            if (gesture_.continuesHeldFinger()) {
                heldTouches() = std::move(touches_);
            }
            if (completion_) {
                completion_();
            }
            return;
        }
        const TouchGesture::Frame& frame = frames[next_++];
        send(frame);
        // The timer waits out the gap to the next frame's time; tap's frames at 0 and 0.05 give a
        // 0.05 s timer. After the last frame the delay is 0, so completion runs on a later
        // run-loop turn and never inside performAsync.
        const double delay = next_ < frames.size() ? frames[next_].time - frame.time : 0;
        NSRunLoop::mainRunLoop().addTimer(delay,
                                          [self = shared_from_this()] { self->playNextFrame(); });
    }

private:
    void send(const TouchGesture::Frame& frame) {
        const double now = Clock::current().monotonicNow();
        for (const auto& [id, touch] : touches_) {
            // Every finger already down starts as Stationary, so a finger the frame does not
            // mention reports no change in this event.
            touch->setPhaseLocationTimestamp(UITouchPhase::Stationary, CGPointZero, now);
        }
        for (const auto& finger : frame.fingers) {
            const auto found = touches_.find(finger.id);
            // A Began always makes a new touch, replacing any touch under that id. A Moved or
            // Ended for an id that is not down is dropped.
            if (finger.phase == UITouchPhase::Began) {
                touches_[finger.id] =
                    UITouch::initWithWindowLocationTimestamp(window_, finger.location, now);
            } else if (found != touches_.end()) {
                found->second->setPhaseLocationTimestamp(finger.phase, finger.location, now);
            }
        }
        UITouchSet all;
        for (const auto& [id, touch] : touches_) {
            all.insert(touch);
        }
        // One event carries every touch that is down, stationary ones included, all stamped with
        // the same time.
        UIApplication::sharedApplication()->sendEvent(UIEvent::initWithTouchesTimestamp(all, now));
        // Lifted and cancelled fingers leave after the event that reports them. The next frame no
        // longer carries them, and their id can begin again, as in doubleTap's second tap.
        std::erase_if(touches_, [](const auto& entry) {
            const UITouchPhase phase = entry.second->phase();
            return phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled;
        });
    }

    TouchGesture gesture_;
    std::shared_ptr<UIWindow> window_;
    Completion completion_;
    size_t next_ = 0;
    std::map<int, std::shared_ptr<UITouch>> touches_;
};

bool TouchInjector::performAsync(const TouchGesture& gesture, Completion completion) {
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) {
        NSLog("TouchInjector: there is no key window to touch");
        return false;
    }
    // The playback keeps itself alive through the timers it arms, so this temporary shared_ptr can
    // go once playNextFrame returns.
    std::make_shared<Playback>(gesture, std::move(window), std::move(completion))->playNextFrame();
    return true;
}

bool TouchInjector::perform(const TouchGesture& gesture) {
    bool done = false;
    if (!performAsync(gesture, [&done] { done = true; })) {
        return false;
    }
    // Until the last frame, then in short steps for what is left.
    waitFor(gesture.duration());
    // The whole duration was waited first, so most frames fire in one wait. The loop then steps
    // one frame interval at a time until completion sets done, which stays on this stack for as
    // long as the loop runs.
    while (!done) {
        waitFor(TouchGesture::kFrameInterval);
    }
    return true;
}

void TouchInjector::setWait(Wait wait) {
    std::lock_guard lock(waitSetting().mutex);
    waitSetting().wait = std::move(wait);
}

void TouchInjector::resetForTesting() {
    setWait(nullptr);
    heldTouches().clear();
}

std::optional<CGPoint> TouchInjector::heldFingerLocation() {
    const auto& held = heldTouches();
    if (held.empty()) {
        return std::nullopt;
    }
    // Takes the finger with the lowest id; passing a nil view gives window coordinates.
    return held.begin()->second->locationInView(nullptr);
}

namespace {
// Clears the Wait and the held fingers at the harness reset stage, between tests.
const ProcessResets::Registration kTouchInjectorReset(kHarnessResetStage,
                                                      &TouchInjector::resetForTesting);
} // namespace

bool TouchInjector::tapAt(const CGPoint& windowPoint) {
    return perform(TouchGesture::tap(windowPoint));
}

bool TouchInjector::doubleTapAt(const CGPoint& windowPoint) {
    return perform(TouchGesture::doubleTap(windowPoint));
}

bool TouchInjector::longPressAt(const CGPoint& windowPoint, double seconds) {
    return perform(TouchGesture::longPress(windowPoint, seconds));
}

bool TouchInjector::drag(const CGPoint& from, const CGPoint& to, double seconds) {
    return perform(TouchGesture::drag(from, to, seconds));
}

bool TouchInjector::pinch(const CGPoint& centre, double startDistance, double endDistance,
                          double seconds) {
    return perform(TouchGesture::pinch(centre, startDistance, endDistance, seconds));
}

bool TouchInjector::rotate(const CGPoint& centre, double radius, double radians, double seconds) {
    return perform(TouchGesture::rotate(centre, radius, radians, seconds));
}

// Finding views

namespace {
// Whether the view is shown and takes touches itself (hit testing would pass it by
// otherwise, and everything in it).
bool takesTouches(const UIView& view) {
    // An alpha under 0.01 counts as hidden. A disabled UIControl refuses touches, and other views
    // need only user interaction turned on.
    if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled()) {
        return false;
    }
    const auto* control = dynamic_cast<const UIControl*>(&view);
    return !control || control->isEnabled();
}

// The part of the view inside its window's bounds and the clipping ancestors', in window
// coordinates; null when nothing of it is.
CGRect visibleFrame(const UIView& view) {
    const auto window = view.window();
    // For example, a view spanning 0..100 inside a clipping ancestor that shows only 0..60 keeps
    // 0..60. With no overlap the intersection is CGRectNull, which tapPointOfView checks for.
    CGRect visible = view.convertRectToView(view.bounds(), window.get());
    if (window) {
        visible = CGRectIntersection(visible, window->bounds());
    }
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (ancestor->clipsToBounds()) {
            visible = CGRectIntersection(
                visible, ancestor->convertRectToView(ancestor->bounds(), window.get()));
        }
    }
    return visible;
}

void collectViews(const std::shared_ptr<UIView>& view,
                  const std::function<bool(const UIView&)>& wanted,
                  std::vector<std::shared_ptr<UIView>>& found) {
    // A view that does not take touches hides its whole subtree from the search, whether it is
    // wanted or not.
    if (!takesTouches(*view)) {
        return;
    }
    // Each view comes before its subviews, which follow in subviews() order; this gives the
    // back-to-front order that callers get.
    if (wanted(*view) && !CGRectIsEmpty(visibleFrame(*view))) {
        found.push_back(view);
    }
    for (const auto& subview : view->subviews()) {
        collectViews(subview, wanted, found);
    }
}

// The views of the window that `wanted` picks and a finger could tap, back to front.
std::vector<std::shared_ptr<UIView>> viewsToTap(const std::shared_ptr<UIWindow>& window,
                                                const std::function<bool(const UIView&)>& wanted) {
    std::vector<std::shared_ptr<UIView>> found;
    if (!window) {
        return found;
    }
    // What a user sees has been laid out: pending layout runs before looking.
    window->layoutIfNeeded();
    collectViews(window, wanted, found);
    // A view covered by another (an alert over a screen) cannot be touched: a finger at
    // its tap point would land on what lies on top.
    std::erase_if(found, [&](const std::shared_ptr<UIView>& view) {
        // A hit on a subview of the candidate still counts, because the touch lands inside the
        // candidate. A null hit, or a hit on an unrelated view, drops the candidate.
        auto hit = window->hitTestWithEvent(TouchInjector::tapPointOfView(*view), nullptr);
        return !hit || !(hit == view || hit->isDescendantOfView(view.get()));
    });
    return found;
}
} // namespace

std::vector<std::shared_ptr<UIView>>
TouchInjector::viewsWithLabel(const std::shared_ptr<UIWindow>& window, const std::string& label) {
    // The match is exact and case-sensitive string equality on accessibilityLabel().
    return viewsToTap(window,
                      [&label](const UIView& view) { return view.accessibilityLabel() == label; });
}

std::vector<std::shared_ptr<UIView>>
TouchInjector::cellsToTap(const std::shared_ptr<UIWindow>& window) {
    return viewsToTap(window, [](const UIView& view) {
        // Any UICollectionViewCell subclass is picked.
        return dynamic_cast<const UICollectionViewCell*>(&view) != nullptr;
    });
}

CGPoint TouchInjector::tapPointOfView(const UIView& view) {
    CGRect visible = visibleFrame(view);
    // When nothing of the view is visible, the centre of its whole frame in window coordinates is
    // used instead, so every view has a tap point. viewsToTap's hit test then drops it if nothing
    // at that point leads to it.
    if (CGRectIsNull(visible)) {
        visible = view.convertRectToView(view.bounds(), view.window().get());
    }
    return CGPointMake(CGRectGetMidX(visible), CGRectGetMidY(visible));
}
