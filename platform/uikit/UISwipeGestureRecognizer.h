// Recognises a swipe: the required number of fingers travelling quickly and mostly
// straight in one of the allowed directions. Recognised (a discrete gesture) as soon as
// the fingers have travelled far enough; fails when they stray across the direction, take
// too long, or lift before going far enough.
#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

enum UISwipeGestureRecognizerDirection : unsigned {
    UISwipeGestureRecognizerDirectionRight = 1 << 0,
    UISwipeGestureRecognizerDirectionLeft = 1 << 1,
    UISwipeGestureRecognizerDirectionUp = 1 << 2,
    UISwipeGestureRecognizerDirectionDown = 1 << 3,
};

class UISwipeGestureRecognizer : public UIGestureRecognizer {
    NS_OBJECT(UISwipeGestureRecognizer)
public:
    // Points the fingers travel along the direction before the swipe is recognised.
    static constexpr CGFloat kMinimumTravel = 50;
    // The farthest the fingers may stray across the direction, relative to their travel
    // along it (a swipe within about 27 degrees of its direction).
    static constexpr CGFloat kMaximumStray = 0.5;
    // Seconds from the fingers coming down in which the travel must be done.
    static constexpr double kMaximumDuration = 0.5;

    static std::shared_ptr<UISwipeGestureRecognizer>
    initWithTargetAction(std::weak_ptr<NSObject> target, Action action);
    static std::shared_ptr<UISwipeGestureRecognizer> alloc() {
        return initWithTargetAction({}, nullptr);
    }

    // A mask of directions; right unless set.
    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    unsigned numberOfTouchesRequired() const { return numberOfTouchesRequired_; }
    void setNumberOfTouchesRequired(unsigned touches) { numberOfTouchesRequired_ = touches; }

protected:
    UISwipeGestureRecognizer() = default;

    void touchesBeganWithEvent(const UITouchSet& touches, const UIEvent* event) override;
    void touchesMovedWithEvent(const UITouchSet& touches, const UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, const UIEvent* event) override;
    void touchesCancelledWithEvent(const UITouchSet& touches, const UIEvent* event) override;

private:
    unsigned direction_ = UISwipeGestureRecognizerDirectionRight;
    unsigned numberOfTouchesRequired_ = 1;
    CGPoint start_{};
    double startTime_ = 0;
};
