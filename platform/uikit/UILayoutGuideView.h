// A view controller's top layout guide: an invisible view at the top of the controller's
// view whose height is the part of that view the status bar covers (none when the bar is
// hidden or the view starts below it). Constraints name it as they name any view; its
// frame is worked out when a constraint reads it, so it is always that of the moment.
#pragma once

#include "platform/uikit/UIView.h"

class UILayoutGuideView : public UIView {
    NS_OBJECT(UILayoutGuideView)
public:
    static std::shared_ptr<UILayoutGuideView> init();
    static std::shared_ptr<UILayoutGuideView> alloc() { return init(); }

    // The status bar's cover of the view the guide sits in; 0 outside a window.
    double length() const;
    // Where the guide stands in its superview: the superview's width, `length` high.
    CGRect layoutFrame() const;

protected:
    UILayoutGuideView() = default;
};
