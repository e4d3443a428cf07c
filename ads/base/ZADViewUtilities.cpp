#include "ads/base/ZADViewUtilities.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>

namespace {

// Whether the view paints all of its bounds over what lies beneath: shown, not see-through,
// filled with a colour that is not either.
bool paintsOverWhatIsBeneath(const UIView& view) {
    double red = 0, green = 0, blue = 0, alpha = 0;
    const auto colour = view.backgroundColor();
    return view.alpha() >= 1 && colour &&
           colour->getRedGreenBlueAlpha(&red, &green, &blue, &alpha) && alpha >= 1;
}

// What is left of `visible` with `cover` over it, where that is a rectangle: nothing when the
// cover holds it all, the rest beside a cover across a whole side; a cover inside it, which
// leaves no rectangle, leaves it whole.
CGRect uncoveredPart(const CGRect& visible, const CGRect& cover) {
    const CGRect hidden = CGRectIntersection(visible, cover);
    if (CGRectIsEmpty(hidden)) {
        return visible;
    }
    const double left = CGRectGetMinX(visible), right = CGRectGetMaxX(visible);
    const double top = CGRectGetMinY(visible), bottom = CGRectGetMaxY(visible);
    const bool acrossTheWidth = CGRectGetMinX(hidden) <= left && CGRectGetMaxX(hidden) >= right;
    const bool downTheHeight = CGRectGetMinY(hidden) <= top && CGRectGetMaxY(hidden) >= bottom;
    if (acrossTheWidth && downTheHeight) {
        return CGRectZero;
    }
    if (acrossTheWidth && CGRectGetMinY(hidden) <= top) {
        return CGRectMake(left, CGRectGetMaxY(hidden), right - left,
                          bottom - CGRectGetMaxY(hidden));
    }
    if (acrossTheWidth && CGRectGetMaxY(hidden) >= bottom) {
        return CGRectMake(left, top, right - left, CGRectGetMinY(hidden) - top);
    }
    if (downTheHeight && CGRectGetMinX(hidden) <= left) {
        return CGRectMake(CGRectGetMaxX(hidden), top, right - CGRectGetMaxX(hidden), bottom - top);
    }
    if (downTheHeight && CGRectGetMaxX(hidden) >= right) {
        return CGRectMake(left, top, CGRectGetMinX(hidden) - left, bottom - top);
    }
    return visible;
}

// `visible` less what `view` and its subviews paint over it, within `clip` (window
// coordinates): the parts of a view that a clipping ancestor cuts off cover nothing.
void cutOutWhatIsPaintedOver(const UIView& view, const CGRect& clip, CGRect& visible) {
    if (view.isHidden() || view.alpha() <= 0 || CGRectIsEmpty(visible)) {
        return;
    }
    const CGRect inWindow = view.convertRectToView(view.bounds(), nullptr);
    if (paintsOverWhatIsBeneath(view)) {
        visible = uncoveredPart(visible, CGRectIntersection(inWindow, clip));
    }
    // A see-through view lets its subviews' paint through as well.
    if (view.alpha() < 1) {
        return;
    }
    const CGRect subviewsClip = view.clipsToBounds() ? CGRectIntersection(clip, inWindow) : clip;
    for (const auto& subview : view.subviews()) {
        cutOutWhatIsPaintedOver(*subview, subviewsClip, visible);
    }
}

// `visible` less what the views above `view` among its superview's subviews paint over it.
void cutOutSiblingsAbove(const UIView& view, const UIView& superview, CGRect& visible) {
    const auto siblings = superview.subviews();
    auto above = std::find_if(siblings.begin(), siblings.end(),
                              [&](const auto& sibling) { return sibling.get() == &view; });
    if (above == siblings.end()) {
        return;
    }
    const CGRect clip = view.window() ? view.window()->bounds() : CGRectZero;
    for (++above; above != siblings.end(); ++above) {
        cutOutWhatIsPaintedOver(**above, clip, visible);
    }
}

} // namespace

std::optional<PlistValue::Dictionary>
ZADViewUtilities::positionOfViewInScreen(const UIView* view, const UIScreen& screen) {
    const auto superview = view ? view->superview() : nullptr;
    if (!superview || !view->window()) {
        return std::nullopt;
    }
    const CGRect frame = view->frame();
    // Window coordinates here are the screen's: a window's own frame is part of the trip.
    const CGRect onScreen = superview->convertRectToView(frame, nullptr);
    const CGSize usable = screen.applicationFrame().size;
    const bool visible = !view->isHidden() && onScreen.origin.x + frame.size.width > 0 &&
                         onScreen.origin.x <= usable.width && onScreen.origin.y <= usable.height &&
                         onScreen.origin.y + frame.size.height > 0;
    return PlistValue::Dictionary{{"x", PlistValue(onScreen.origin.x)},
                                  {"y", PlistValue(onScreen.origin.y)},
                                  {"width", PlistValue(onScreen.size.width)},
                                  {"height", PlistValue(onScreen.size.height)},
                                  {"visible", PlistValue(visible)}};
}

CGRect ZADViewUtilities::visibleBoundsOfView(const UIView& view) {
    const auto window = view.window();
    if (UIApplication::sharedApplication()->applicationState() != UIApplicationState::Active ||
        !window || window->isHidden()) {
        return CGRectZero;
    }
    CGRect visible = window->bounds();
    for (const UIView* current = &view; current;) {
        if (current->isHidden()) {
            return CGRectZero;
        }
        if (current == &view || current->clipsToBounds()) {
            visible =
                CGRectIntersection(visible, current->convertRectToView(current->bounds(), nullptr));
            if (CGRectIsEmpty(visible)) {
                return CGRectZero;
            }
        }
        const auto superview = current->superview();
        if (superview) {
            cutOutSiblingsAbove(*current, *superview, visible);
            if (CGRectIsEmpty(visible)) {
                return CGRectZero;
            }
        }
        current = superview.get();
    }
    return visible;
}
