// The web delegate of a slot's ad view as the loading core uses it: the rendering layer's
// delegate that turns the ad page's loads into the slot's outcome and its taps into clicks.
// Made with the ad view, by the slot's owner (ZADSlotParts).
//
// An ad network's own script (an ad whose page the network serves through us) gets a
// delegate of its own, which the slot asks its owner's maker for: it holds the slot's load
// until the page has painted something and fails it when the page navigates to the
// network's passback.
#pragma once

#include <memory>

class ZADAutoClickProtection;

class ZADSlotWebViewDelegate {
public:
    virtual ~ZADSlotWebViewDelegate() = default;

    // The protection the clicks of the ad about to show go under.
    virtual void setAutoClickProtection(std::shared_ptr<ZADAutoClickProtection> protection) = 0;
};
