/*
 * Builds scripted touch sequences as lists of timed frames. Each shape starts from an empty
 * gesture and appends frames through addFrame, which numbers fingers by their place in the list of
 * locations, so a shape must keep its fingers in the same order from frame to frame. Complete
 * shapes begin with a Began frame at time 0 and end with an Ended frame, and addMoves fills in
 * evenly spaced Moved frames between them. press, move and lift each build a single piece and mark
 * it as going on with a held finger. Times are seconds from the first frame, and every duration
 * passes through nonNegative first.
 */
#include "harness/TouchGesture.h"

#include <algorithm>
#include <cmath>

namespace {
// Negative and not-a-number durations count as none.
double nonNegative(double seconds) {
    return seconds > 0 ? seconds : 0;
}

CGPoint between(const CGPoint& from, const CGPoint& to, double fraction) {
    // Linear interpolation: fraction 0 gives `from`, 1 gives `to` and 0.5 the midpoint; fractions
    // outside 0..1 are not clamped.
    return CGPointMake(from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction);
}
} // namespace

void TouchGesture::addFrame(double time, UITouchPhase phase,
                            const std::vector<CGPoint>& locations) {
    // Finger ids are list indices, so for pinch the left point is id 0 and the right id 1 in every
    // frame. The injector relies on this to match a Moved finger to the touch that began under the
    // same id.
    Frame frame{time, {}};
    for (size_t i = 0; i < locations.size(); ++i) {
        frame.fingers.push_back({int(i), phase, locations[i]});
    }
    frames_.push_back(std::move(frame));
}

TouchGesture TouchGesture::tap(const CGPoint& location) {
    return longPress(location, kTapDuration);
}

TouchGesture TouchGesture::doubleTap(const CGPoint& location) {
    TouchGesture gesture = tap(location);
    // The second tap begins kTapPause after the first lifted: 0.05 + 0.1 = 0.15 s, lifting at 0.2
    // s. Both taps use finger id 0, which the first lift frees.
    const double second = kTapDuration + kTapPause;
    gesture.addFrame(second, UITouchPhase::Began, {location});
    gesture.addFrame(second + kTapDuration, UITouchPhase::Ended, {location});
    return gesture;
}

TouchGesture TouchGesture::longPress(const CGPoint& location, double seconds) {
    TouchGesture gesture;
    gesture.addFrame(0, UITouchPhase::Began, {location});
    gesture.addFrame(nonNegative(seconds), UITouchPhase::Ended, {location});
    return gesture;
}

void TouchGesture::addMoves(const std::function<std::vector<CGPoint>(double)>& positions,
                            double seconds) {
    // One move per display frame, but at least two: 0.5 s gives lround(30) = 30 moves, and 0 s
    // still gives two moves, both at time 0. The last move reaches fraction 1 at exactly
    // `seconds`, the same time as motion's Ended frame.
    const long moves = std::max(2L, std::lround(seconds / kFrameInterval));
    for (long move = 1; move <= moves; ++move) {
        const double fraction = double(move) / double(moves);
        addFrame(seconds * fraction, UITouchPhase::Moved, positions(fraction));
    }
}

TouchGesture TouchGesture::motion(const std::function<std::vector<CGPoint>(double)>& positions,
                                  double seconds) {
    seconds = nonNegative(seconds);
    TouchGesture gesture;
    gesture.addFrame(0, UITouchPhase::Began, positions(0));
    gesture.addMoves(positions, seconds);
    gesture.addFrame(seconds, UITouchPhase::Ended, positions(1));
    return gesture;
}

TouchGesture TouchGesture::press(const CGPoint& location) {
    TouchGesture gesture;
    gesture.continuesHeldFinger_ = true;
    gesture.addFrame(0, UITouchPhase::Began, {location});
    return gesture;
}

TouchGesture TouchGesture::move(const CGPoint& from, const CGPoint& to, double seconds) {
    TouchGesture gesture;
    gesture.continuesHeldFinger_ = true;
    // The lambda is called only inside addMoves, before move returns, while from and to are still
    // in scope. There is no Began or Ended frame, so the finger must already be down from press.
    gesture.addMoves([&](double fraction) { return std::vector{between(from, to, fraction)}; },
                     nonNegative(seconds));
    return gesture;
}

TouchGesture TouchGesture::lift(const CGPoint& location) {
    TouchGesture gesture;
    gesture.continuesHeldFinger_ = true;
    gesture.addFrame(0, UITouchPhase::Ended, {location});
    return gesture;
}

TouchGesture TouchGesture::drag(const CGPoint& from, const CGPoint& to, double seconds) {
    return motion([&](double fraction) { return std::vector{between(from, to, fraction)}; },
                  seconds);
}

TouchGesture TouchGesture::wiggle(const CGPoint& from, double distance, double seconds) {
    seconds = nonNegative(seconds);
    // Four strokes of as many moves each, every stroke ending on its turning point.
    const long perStroke = std::max(2L, std::lround(seconds / 4 / kFrameInterval));
    // Each stroke gets perStroke moves; for example 1 s gives lround(15) = 15 per stroke and 60
    // moves in all.
    const long moves = perStroke * 4;
    const CGPoint turn = CGPointMake(from.x + distance, from.y);
    TouchGesture gesture;
    gesture.addFrame(0, UITouchPhase::Began, {from});
    for (long move = 1; move <= moves; ++move) {
        // Move 15 is stroke 0 at within 1, exactly on the turning point; move 16 is stroke 1 at
        // within 1/15, heading back. Strokes 0 and 2 run out to `turn` and strokes 1 and 3 run
        // back to `from`, so the last move lands on `from`.
        const long stroke = (move - 1) / perStroke;
        const double within = double(move - stroke * perStroke) / double(perStroke);
        const CGPoint at =
            stroke % 2 == 0 ? between(from, turn, within) : between(turn, from, within);
        gesture.addFrame(seconds * double(move) / double(moves), UITouchPhase::Moved, {at});
    }
    gesture.addFrame(seconds, UITouchPhase::Ended, {from});
    return gesture;
}

TouchGesture TouchGesture::pressAndDrag(const CGPoint& from, const CGPoint& to, double holdSeconds,
                                        double seconds) {
    TouchGesture gesture = drag(from, to, seconds);
    const double hold = nonNegative(holdSeconds);
    // Frame 0, the Began, stays at time 0 and every later frame shifts by the hold, so the finger
    // rests at `from` for holdSeconds before its first move. For example, a 0.5 s hold and a 0.2 s
    // drag end at 0.7 s.
    for (size_t i = 1; i < gesture.frames_.size(); ++i) {
        gesture.frames_[i].time += hold;
    }
    return gesture;
}

TouchGesture TouchGesture::pinch(const CGPoint& centre, double startDistance, double endDistance,
                                 double seconds) {
    return motion(
        [&](double fraction) {
            // For example, distances 100 to 200 at fraction 0.5 give half 75, putting the fingers
            // at centre.x - 75 and centre.x + 75.
            const double half = (startDistance + (endDistance - startDistance) * fraction) / 2;
            return std::vector{CGPointMake(centre.x - half, centre.y),
                               CGPointMake(centre.x + half, centre.y)};
        },
        seconds);
}

TouchGesture TouchGesture::rotate(const CGPoint& centre, double radius, double radians,
                                  double seconds) {
    return motion(
        [&](double fraction) {
            // At fraction 0 the fingers sit level with centre at x minus and plus radius. As the
            // angle grows they stay opposite each other through centre.
            const double angle = radians * fraction;
            const double dx = radius * std::cos(angle);
            const double dy = radius * std::sin(angle);
            return std::vector{CGPointMake(centre.x - dx, centre.y - dy),
                               CGPointMake(centre.x + dx, centre.y + dy)};
        },
        seconds);
}
