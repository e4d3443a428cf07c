// The web delegate of a slot's ad view as the loading core uses it: the rendering layer's
// delegate that turns the ad page's loads into the slot's outcome and its taps into clicks.
// Made with the ad view (ZADSlotAdView::makeForSlot).
#pragma once

#include <memory>

class ZADAutoClickProtection;

class ZADSlotWebViewDelegate {
public:
    virtual ~ZADSlotWebViewDelegate() = default;

    // The protection the clicks of the ad about to show go under.
    virtual void setAutoClickProtection(std::shared_ptr<ZADAutoClickProtection> protection) = 0;
};
