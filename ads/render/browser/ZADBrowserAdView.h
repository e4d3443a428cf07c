// The web view of the in-app browser: an ad view that belongs to a browser screen and to
// no other kind of controller.
#pragma once

#include "ads/render/adview/ZADAdView.h"

class ZADBrowserViewController;

class ZADBrowserAdView : public ZADAdView {
    NS_OBJECT(ZADBrowserAdView)
public:
    static std::shared_ptr<ZADBrowserAdView> initWithFrame(const CGRect& frame);

    // A controller that is not a browser screen is ignored.
    void setViewController(std::weak_ptr<UIViewController> viewController) override;
    // The view's controller; null when it has none.
    std::shared_ptr<ZADBrowserViewController> browserViewController() const;

protected:
    ZADBrowserAdView() = default;
};
