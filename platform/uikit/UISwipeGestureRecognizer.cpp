/*
 * Tracks the centre of the fingers that are down, measured from where and when the last finger
 * landed. Each move compares the travel from that start with every allowed direction. The gesture
 * is recognised once it is straight enough and has gone far enough, and fails on extra fingers, on
 * running too long, on straying from every allowed direction, on lifting undecided, or on
 * cancellation. An ending touch runs the move test first, then fails if the gesture is still
 * undecided.
 */
#include "platform/uikit/UISwipeGestureRecognizer.h"

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITouch.h"

#include <cmath>

namespace {
using SwipeState = UIGestureRecognizerState;
} // namespace

std::shared_ptr<UISwipeGestureRecognizer>
UISwipeGestureRecognizer::initWithTargetAction(std::weak_ptr<NSObject> target, Action action) {
    return makeWithTargetAction<UISwipeGestureRecognizer>(std::move(target), std::move(action));
}

void UISwipeGestureRecognizer::touchesBeganWithEvent(const UITouchSet&, const UIEvent* event) {
    // Too many fingers fail at once. With fewer, each finger that lands resets the start point and
    // the start time, so travel and the time limit count from the last finger down.
    if (touchesDown().size() > numberOfTouchesRequired_) {
        setState(SwipeState::Failed);
        return;
    }
    // The swipe is measured from where all its fingers are down.
    start_ = centroid(touchesDown());
    startTime_ = event ? event->timestamp() : 0;
}

void UISwipeGestureRecognizer::touchesMovedWithEvent(const UITouchSet&, const UIEvent* event) {
    // Nothing is measured until exactly the required number of fingers is down.
    if (touchesDown().size() != numberOfTouchesRequired_) {
        return;
    }
    // Without an event the time limit is not checked.
    if (event && event->timestamp() - startTime_ > kMaximumDuration) {
        setState(SwipeState::Failed);
        return;
    }
    const CGPoint now = centroid(touchesDown());
    const CGFloat dx = now.x - start_.x;
    const CGFloat dy = now.y - start_.y;
    struct Way {
        unsigned direction;
        CGFloat along;
        CGFloat across;
    };
    // Each direction is given as its travel along and its stray across; left and up negate the
    // axis, so travel in that direction is positive.
    const Way ways[] = {{UISwipeGestureRecognizerDirectionRight, dx, dy},
                        {UISwipeGestureRecognizerDirectionLeft, -dx, dy},
                        {UISwipeGestureRecognizerDirectionUp, -dy, dx},
                        {UISwipeGestureRecognizerDirectionDown, dy, dx}};
    bool anyStillPossible = false;
    for (const Way& way : ways) {
        if (!(direction_ & way.direction)) {
            continue;
        }
        // Straight when the stray is at most half the forward travel, or within the tap allowance
        // so early jitter does not fail it. For example, rightward dx 60 and dy 25 gives 25 <= 30,
        // so it is straight and 60 >= 50 recognises it.
        const bool straight =
            std::fabs(way.across) <= kMaximumStray * std::max<CGFloat>(way.along, 0) ||
            std::fabs(way.across) <= UITouch::kTapMovementAllowance;
        if (!straight) {
            continue;
        }
        if (way.along >= kMinimumTravel) {
            setState(SwipeState::Recognized);
            return;
        }
        anyStillPossible = true;
    }
    // Fails only when every allowed direction has strayed too far.
    if (!anyStillPossible) {
        setState(SwipeState::Failed);
    }
}

void UISwipeGestureRecognizer::touchesEndedWithEvent(const UITouchSet& touches,
                                                     const UIEvent* event) {
    touchesMovedWithEvent(touches, event);
    if (state() == SwipeState::Possible) {
        setState(SwipeState::Failed);
    }
}

void UISwipeGestureRecognizer::touchesCancelledWithEvent(const UITouchSet&, const UIEvent*) {
    setState(SwipeState::Failed);
}
