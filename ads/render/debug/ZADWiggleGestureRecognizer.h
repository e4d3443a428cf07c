// Recognises a wiggle of one finger along an axis (0 horizontal, any other vertical):
// forward, back, forward, back, each of the first three strokes at least 15 points long,
// drifting no more than 5 points across the axis per move, recognised when the finger
// lifts during the fourth stroke. Opens the ad engine's debug menu.
#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

#include <cstdint>

class ZADWiggleGestureRecognizer : public UIGestureRecognizer {
    NS_OBJECT(ZADWiggleGestureRecognizer)
public:
    static constexpr CGFloat kStrokeThreshold = 15.0;
    static constexpr CGFloat kMaximumCrossAxisDrift = 5.0;

    static std::shared_ptr<ZADWiggleGestureRecognizer> initWithGestureAxis(int64_t axis);
    static std::shared_ptr<ZADWiggleGestureRecognizer> alloc() { return initWithGestureAxis(0); }

    int64_t gestureAxis() const { return gestureAxis_; }
    // 0 before the first move, 1 to 4 in the first to the fourth stroke.
    int64_t gestureState() const { return gestureState_; }

    static CGFloat positionFromPointInAxis(const CGPoint& point, int64_t axis);

protected:
    ZADWiggleGestureRecognizer() = default;

    void touchesBeganWithEvent(const UITouchSet& touches, const UIEvent* event) override;
    void touchesMovedWithEvent(const UITouchSet& touches, const UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, const UIEvent* event) override;
    void touchesCancelledWithEvent(const UITouchSet& touches, const UIEvent* event) override;
    void reset() override;

private:
    bool isMovementInOppositeAxisWithCurrentPointPreviousPoint(const CGPoint& current,
                                                               const CGPoint& previous) const;
    // One move along the axis from `previous` to `current` through the stroke table.
    void moveFromTo(CGFloat previous, CGFloat current);
    // A stroke turns: the next stroke starts with `distance` when this one was long enough.
    void turnWithDistance(CGFloat distance);
    void fail();

    int64_t gestureAxis_ = 0;
    int64_t gestureState_ = 0;
    CGFloat distanceMoved_ = 0;
};
