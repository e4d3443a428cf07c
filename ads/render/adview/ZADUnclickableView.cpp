/*
 * Makes a view that lets touches through. The usual hit test runs, and a hit on this view itself
 * becomes null, so only its subviews can take a touch.
 */
#include "ads/render/adview/ZADUnclickableView.h"

std::shared_ptr<ZADUnclickableView> ZADUnclickableView::initWithFrame(const CGRect& frame) {
    auto view = make<ZADUnclickableView>();
    view->setFrame(frame);
    return view;
}

std::shared_ptr<UIView> ZADUnclickableView::hitTestWithEvent(const CGPoint& point,
                                                             const UIEvent* event) {
    auto hit = UIView::hitTestWithEvent(point, event);
    return hit.get() == this ? nullptr : hit;
}
