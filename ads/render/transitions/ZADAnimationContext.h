// The frames of one run of the full-screen swipe animation: the controller whose view
// moves, where it starts and ends, and the picture of the dragged view (the ad) with its
// own start and end, all in the transition's container.
#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>

class UIView;
class UIViewController;

struct ZADAnimationContext {
    std::shared_ptr<UIViewController> animatedViewController;
    CGRect animatedViewStartFrame{};
    CGRect animatedViewEndFrame{};
    CGRect draggableViewStartFrame{};
    CGRect draggableViewEndFrame{};
    // A picture of the dragged view; none when no picture takes part.
    std::shared_ptr<UIView> draggableViewSnapshot;
};
