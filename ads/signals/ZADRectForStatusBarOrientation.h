// Rectangles of the screen in the coordinates of the interface as the status bar stands.
// Systems from 8.0 on turn window and screen coordinates with the interface, so both
// functions return their rectangle unchanged there; before, the screen kept its portrait
// coordinates and a rectangle is turned here. Interface orientations are the platform's
// (2 upside down, 3 and 4 the landscapes); W and H are the screen bounds' width and height.
#pragma once

#include "platform/graphics/CGGeometry.h"

class UIView;

// Upside down (2): x = W - maxX, y = H - maxY. The landscapes: 3, x = minY, y = W - maxX;
// 4, x = H - maxY, y = minX; both with width and height swapped. Any other orientation:
// unchanged.
CGRect ZADRectForInterfaceOrientation(long orientation, const CGRect& rect,
                                      const CGRect& screenBounds);
// With the application's status-bar orientation and the main screen's bounds.
CGRect ZADRectForStatusBarOrientation(const CGRect& rect);
// Where a view stands as a rich-media creative is told it: its bounds in its window, turned
// as the status bar stands and offset by the application frame's origin (below the status
// bar). The view must be in a window.
CGRect ZADInterfaceRectOfView(const UIView& view);
