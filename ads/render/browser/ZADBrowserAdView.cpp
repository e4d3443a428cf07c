/*
 * Ties the browser's web view to a browser screen only. Any other controller is refused, and the
 * controller is read back as a browser screen.
 */
#include "ads/render/browser/ZADBrowserAdView.h"

#include "ads/render/browser/ZADBrowserViewController.h"

std::shared_ptr<ZADBrowserAdView> ZADBrowserAdView::initWithFrame(const CGRect& frame) {
    auto view = make<ZADBrowserAdView>();
    view->setUp(frame);
    return view;
}

void ZADBrowserAdView::setViewController(std::weak_ptr<UIViewController> viewController) {
    // An expired or non-browser controller leaves the one already set in place.
    if (std::dynamic_pointer_cast<ZADBrowserViewController>(viewController.lock())) {
        ZADAdView::setViewController(std::move(viewController));
    }
}

std::shared_ptr<ZADBrowserViewController> ZADBrowserAdView::browserViewController() const {
    return std::dynamic_pointer_cast<ZADBrowserViewController>(viewController());
}
