// Paints view trees into graphics contexts: each view's shadow, background, own drawing,
// layer content, subviews and border, under its transform, alpha, clipping and mask.
#pragma once

#include "platform/graphics/CGContext.h"

#include <memory>

class CALayer;
class UIImage;
class UIView;
class UIWindow;

class ViewRenderer {
public:
    // The view and its subviews in the view's own (bounds) coordinates, as the platform's
    // layer rendering does; the view's own position and transform are not applied.
    static void renderInContext(const UIView& view, const CGContextRef& context);
    // As renderInContext, but the view's own hidden flag does not keep it from being painted
    // (hidden subviews still are not): what a view holds before it is shown.
    static void renderContentInContext(const UIView& view, const CGContextRef& context);
    // A picture of the view and its subviews (as renderInContext paints them), its size the
    // view's bounds at the screen's scale; null for a view without area.
    static std::shared_ptr<UIImage> snapshotView(const UIView& view);
    // The window as the screen shows it, at the given scale (0: the screen's); the key
    // window with the keyboard over it while the keyboard is up.
    static std::shared_ptr<UIImage> snapshotWindow(const UIWindow& window, double scale);
    // A layer's border stroked inside `bounds` (in the context's current coordinates),
    // rounded by its corner radius.
    static void paintBorder(const CALayer& layer, const CGRect& bounds,
                            const CGContextRef& context);
};
