/*
 * Turns screen rectangles into interface coordinates by hand on systems before 8.0, where the
 * screen keeps portrait coordinates. ZADRectForStatusBarOrientation feeds the general function the
 * status bar's orientation and the main screen's bounds, and ZADInterfaceRectOfView builds on it
 * to place a view relative to the application frame.
 */
#include "ads/signals/ZADRectForStatusBarOrientation.h"

#include "ads/signals/ZADDevice.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"

#include <utility>

CGRect ZADRectForInterfaceOrientation(long orientation, const CGRect& rect,
                                      const CGRect& screenBounds) {
    if (ZADDevice::sharedInstance()->isOSAtLeastMajorMinorPatch(8, 0, 0)) {
        return rect;
    }
    const CGFloat W = screenBounds.size.width;
    const CGFloat H = screenBounds.size.height;
    CGRect turned = rect;
    switch (static_cast<UIInterfaceOrientation>(orientation)) {
    case UIInterfaceOrientation::PortraitUpsideDown:
        // With W 320, H 480 and rect (10, 20, 100, 50): maxX 110 and maxY 70 give origin (210,
        // 410), and the size is unchanged.
        turned.origin = CGPointMake(W - CGRectGetMaxX(rect), H - CGRectGetMaxY(rect));
        break;
    case UIInterfaceOrientation::LandscapeRight: // 3
        // The same rect in orientation 3 gives origin (20, 210) and size 50 by 100.
        turned.origin = CGPointMake(CGRectGetMinY(rect), W - CGRectGetMaxX(rect));
        std::swap(turned.size.width, turned.size.height);
        break;
    case UIInterfaceOrientation::LandscapeLeft: // 4
        // In orientation 4 it gives origin (410, 10).
        turned.origin = CGPointMake(H - CGRectGetMaxY(rect), CGRectGetMinX(rect));
        std::swap(turned.size.width, turned.size.height);
        break;
    default:
        break;
    }
    return turned;
}

CGRect ZADRectForStatusBarOrientation(const CGRect& rect) {
    return ZADRectForInterfaceOrientation(
        static_cast<long>(UIApplication::sharedApplication()->statusBarOrientation()), rect,
        UIScreen::mainScreen()->bounds());
}

CGRect ZADInterfaceRectOfView(const UIView& view) {
    // Every window is on the main screen here.
    const CGRect rect =
        ZADRectForStatusBarOrientation(view.convertRectToView(view.bounds(), nullptr));
    const CGPoint origin =
        ZADDevice::sharedInstance()->standardizedOrientedApplicationFrame().origin;
    return CGRectOffset(rect, -origin.x, -origin.y);
}
