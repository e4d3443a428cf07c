/*
 * Works out the guide's status-bar overlap on demand from its superview's position in window
 * coordinates, so nothing is kept between reads.
 */
#include "platform/uikit/UILayoutGuideView.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>

std::shared_ptr<UILayoutGuideView> UILayoutGuideView::init() {
    auto guide = make<UILayoutGuideView>();
    guide->setHidden(true);
    guide->setUserInteractionEnabled(false);
    return guide;
}

double UILayoutGuideView::length() const {
    const auto owner = superview();
    const auto application = UIApplication::sharedApplication();
    if (!owner || !owner->window() || application->isStatusBarHidden()) {
        return 0;
    }
    const CGPoint top = owner->convertPointToView(CGPointZero, nullptr);
    // A superview top at y 8 under a 20-point bar gives 12. At y 64 the difference is negative and
    // is raised to 0.
    return std::max(0.0, application->statusBarFrame().size.height - top.y);
}

CGRect UILayoutGuideView::layoutFrame() const {
    const auto owner = superview();
    return CGRectMake(0, 0, owner ? owner->bounds().size.width : 0, length());
}
