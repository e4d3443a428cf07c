/*
 * Recognizes a tap made with a set number of fingers and repeated a set number of times.
 * touchesBegan records where each finger went down and keeps the most fingers down at once.
 * touchesMoved fails the gesture as soon as a finger strays past the movement allowance. When the
 * last finger lifts, touchesEnded counts one tap. It then either recognizes the gesture or starts
 * a timer that fails it unless the next tap begins in time. firstTap_ keeps the first tap's
 * centroid so later taps must land near it, and reset clears all of this state.
 */
#include "platform/uikit/UITapGestureRecognizer.h"

#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UITouch.h"

#include <algorithm>
#include <cmath>

namespace {
CGFloat tapDistance(const CGPoint& a, const CGPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

UITapGestureRecognizer::~UITapGestureRecognizer() {
    stopTimer();
}

std::shared_ptr<UITapGestureRecognizer>
UITapGestureRecognizer::initWithTargetAction(std::weak_ptr<NSObject> target, Action action) {
    return makeWithTargetAction<UITapGestureRecognizer>(std::move(target), std::move(action));
}

void UITapGestureRecognizer::touchesBeganWithEvent(const UITouchSet& touches, const UIEvent*) {
    // A new finger means the next tap began in time, so the pending failure timer is cancelled.
    stopTimer();
    for (const auto& touch : touches) {
        const CGPoint location = touch->locationInView(nullptr);
        // Each tap must land where the first one did.
        if (firstTap_ && tapDistance(location, *firstTap_) > UITouch::kTapMovementAllowance) {
            setState(UIGestureRecognizerState::Failed);
            return;
        }
        starts_[touch.get()] = location;
    }
    // fingers_ keeps the peak. If one of two fingers lifts before the other lands, the tap still
    // counts as two fingers.
    fingers_ = std::max(fingers_, touchesDown().size());
    if (fingers_ > numberOfTouchesRequired_) {
        setState(UIGestureRecognizerState::Failed);
    }
}

void UITapGestureRecognizer::touchesMovedWithEvent(const UITouchSet& touches, const UIEvent*) {
    for (const auto& touch : touches) {
        const auto start = starts_.find(touch.get());
        if (start != starts_.end() && tapDistance(touch->locationInView(nullptr), start->second) >
                                          UITouch::kTapMovementAllowance) {
            setState(UIGestureRecognizerState::Failed);
            return;
        }
    }
}

void UITapGestureRecognizer::touchesEndedWithEvent(const UITouchSet& touches,
                                                   const UIEvent* event) {
    touchesMovedWithEvent(touches, event);
    // Movement is checked first. A failed gesture, or a tap with fingers still down, goes no
    // further.
    if (state() != UIGestureRecognizerState::Possible || !touchesDown().empty()) {
        return;
    }
    // The last finger of this tap lifted.
    if (fingers_ != numberOfTouchesRequired_) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    if (!firstTap_) {
        firstTap_ = centroid(trackedTouches());
    }
    ++taps_;
    fingers_ = 0;
    starts_.clear();
    // Example: a double tap is recognized on the second lift. After the first lift, a timer fails
    // the gesture after kMultipleTapInterval unless touchesBegan stops it first.
    if (taps_ >= numberOfTapsRequired_) {
        setState(UIGestureRecognizerState::Recognized);
        return;
    }
    // The timer captures the recognizer weakly, so a pending timer does not keep it alive. The
    // destructor stops the timer too.
    std::weak_ptr<UITapGestureRecognizer> weak = self<UITapGestureRecognizer>();
    nextTapTimer_ = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(
        UITouch::kMultipleTapInterval, false, [weak](const auto&) {
            if (const auto recognizer = weak.lock()) {
                recognizer->setState(UIGestureRecognizerState::Failed);
            }
        });
}

void UITapGestureRecognizer::touchesCancelledWithEvent(const UITouchSet&, const UIEvent*) {
    setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::reset() {
    stopTimer();
    taps_ = 0;
    fingers_ = 0;
    starts_.clear();
    firstTap_.reset();
}

void UITapGestureRecognizer::stopTimer() {
    if (nextTapTimer_) {
        nextTapTimer_->invalidate();
        nextTapTimer_.reset();
    }
}
