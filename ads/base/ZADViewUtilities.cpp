#include "ads/base/ZADViewUtilities.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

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
        current = superview.get();
    }
    return visible;
}
