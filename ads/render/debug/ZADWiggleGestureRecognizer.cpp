/*
 * Recognises the wiggle as a small state machine. touchesMovedWithEvent projects each move onto
 * the axis and hands it to moveFromTo, which adds the move to the current stroke or, on a
 * reversal, lets turnWithDistance check the stroke's length before advancing gestureState_.
 * touchesEndedWithEvent recognises only in state 4 while the state is still Possible. A touch
 * count other than one, a cross-axis drift above kMaximumCrossAxisDrift, a short stroke or a wrong
 * direction fails the gesture, and reset clears the counters for the next try.
 */
#include "ads/render/debug/ZADWiggleGestureRecognizer.h"

#include "platform/uikit/UITouch.h"

#include <cmath>

std::shared_ptr<ZADWiggleGestureRecognizer>
ZADWiggleGestureRecognizer::initWithGestureAxis(int64_t axis) {
    auto recognizer = make<ZADWiggleGestureRecognizer>();
    recognizer->gestureAxis_ = axis;
    return recognizer;
}

CGFloat ZADWiggleGestureRecognizer::positionFromPointInAxis(const CGPoint& point, int64_t axis) {
    // Axis 0 reads x, and any other value reads y.
    return axis != 0 ? point.y : point.x;
}

bool ZADWiggleGestureRecognizer::isMovementInOppositeAxisWithCurrentPointPreviousPoint(
    const CGPoint& current, const CGPoint& previous) const {
    // Axis 0 checks the drift in y, and any other axis checks it in x. For example, on axis 0 a
    // move from (10,20) to (14,27) drifts 7 in y, which is more than 5, so the gesture fails.
    const int64_t opposite = gestureAxis_ != 0 ? 0 : 1;
    return std::fabs(positionFromPointInAxis(current, opposite) -
                     positionFromPointInAxis(previous, opposite)) > kMaximumCrossAxisDrift;
}

void ZADWiggleGestureRecognizer::touchesBeganWithEvent(const UITouchSet&, const UIEvent*) {
    if (trackedTouches().size() != 1) {
        fail();
    }
}

void ZADWiggleGestureRecognizer::touchesMovedWithEvent(const UITouchSet& touches, const UIEvent*) {
    // Once the gesture has failed, later moves are ignored, and only one touch of the set is read.
    if (state() == UIGestureRecognizerState::Failed || touches.empty()) {
        return;
    }
    const auto& touch = *touches.begin();
    const auto* view = this->view().get();
    const CGPoint current = touch->locationInView(view);
    const CGPoint previous = touch->previousLocationInView(view);
    if (isMovementInOppositeAxisWithCurrentPointPreviousPoint(current, previous)) {
        fail();
        return;
    }
    moveFromTo(positionFromPointInAxis(previous, gestureAxis_),
               positionFromPointInAxis(current, gestureAxis_));
}

void ZADWiggleGestureRecognizer::moveFromTo(CGFloat previous, CGFloat current) {
    const CGFloat distance = std::fabs(current - previous);
    const bool forward = current > previous;
    const bool backward = current < previous;
    switch (gestureState_) {
    case 0:
        // A first move back fails the gesture. A move with no change counts as forward and enters
        // state 1 with nothing added.
        if (backward) {
            fail();
        } else {
            distanceMoved_ += distance;
            gestureState_ = 1;
        }
        break;
    // For example, in state 1 after 20 points forward, a move back of 3 calls turnWithDistance(3);
    // since 20 is at least 15, the state becomes 2 with 3 moved. A move with no change neither
    // adds nor turns.
    case 1:
    case 2:
    case 3: {
        // Odd strokes go forward, even ones back; a move against the stroke turns it.
        const bool oddStroke = gestureState_ % 2 == 1;
        if (oddStroke ? forward : backward) {
            distanceMoved_ += distance;
        } else if (oddStroke ? backward : forward) {
            turnWithDistance(distance);
        }
        break;
    }
    default: // the last stroke goes back only
        // The fourth stroke has no length threshold: any move back counts, and a move forward
        // fails.
        if (forward) {
            fail();
        } else {
            distanceMoved_ += distance;
        }
        break;
    }
}

void ZADWiggleGestureRecognizer::turnWithDistance(CGFloat distance) {
    // A stroke shorter than kStrokeThreshold at its turn fails the gesture, for example 12 points
    // against 15.
    if (distanceMoved_ < kStrokeThreshold) {
        fail();
        return;
    }
    // The reversing move already belongs to the new stroke, so it starts that stroke's distance.
    distanceMoved_ = distance;
    ++gestureState_;
}

void ZADWiggleGestureRecognizer::touchesEndedWithEvent(const UITouchSet&, const UIEvent*) {
    // Lifting the finger in any state other than 4 fails. Only the stroke count is cleared here;
    // the distance is cleared in reset.
    if (state() == UIGestureRecognizerState::Possible && gestureState_ == 4) {
        setState(UIGestureRecognizerState::Recognized);
    } else {
        fail();
        gestureState_ = 0;
    }
}

void ZADWiggleGestureRecognizer::touchesCancelledWithEvent(const UITouchSet&, const UIEvent*) {
    // A cancelled touch fails the gesture and clears both the stroke count and the distance.
    fail();
    reset();
}

void ZADWiggleGestureRecognizer::reset() {
    gestureState_ = 0;
    distanceMoved_ = 0;
}

void ZADWiggleGestureRecognizer::fail() {
    setState(UIGestureRecognizerState::Failed);
}
