// Where a view stands on the screen: in the form the core page reads from an ad request,
// and the part of it the user can see. Main thread.
#pragma once

#include "platform/foundation/PlistValue.h"
#include "platform/graphics/CGGeometry.h"

#include <optional>

class UIScreen;
class UIView;

class ZADViewUtilities {
public:
    // {"x", "y", "width", "height"} of the view's frame in screen coordinates, and
    // "visible": the view is not hidden and some of the frame lies right of the screen's
    // left edge and below its top, starting no further than the application frame's width
    // across and its height down. None for no view, or one without a superview or a window.
    static std::optional<PlistValue::Dictionary> positionOfViewInScreen(const UIView* view,
                                                                        const UIScreen& screen);
    // The part of the view that can be seen, in its window's coordinates: the view's bounds
    // cut by every clipping ancestor and by the views above it that paint over it (shown,
    // not see-through, with a background colour that is not either) where what is left is a
    // rectangle; the zero rectangle while the application is not active, outside a window,
    // in a hidden window or under a hidden view, or when nothing is left.
    static CGRect visibleBoundsOfView(const UIView& view);
};
