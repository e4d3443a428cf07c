// The rendering layer's side of a slot: the parts it makes for a slot on an ad view of its
// own (the view's banner web delegate, the delegate of an ad network's script page and the
// swipe presenter), which a slot's owner hands the slot as it makes it, and the concrete
// types of what a slot holds, for the rendering layer's own handlers.
#pragma once

#include "ads/core/ZADSlotParts.h"

#include <memory>

class ZADAdView;
class ZADBannerAdViewDelegate;
class ZADSlotAdViewEvents;

class ZADSlotRendering {
public:
    // The rendering parts of `slot` on `adView`, which reports to the banner delegate made
    // here; no mediation manager.
    static ZADSlotParts partsForSlotAdView(const std::shared_ptr<ZADSlotAdViewEvents>& slot,
                                           const std::shared_ptr<ZADAdView>& adView);

    // The slot's ad view and web delegate; null when it has none (an invalidated slot).
    static std::shared_ptr<ZADAdView> adView(const ZADSlotAdViewEvents& slot);
    static std::shared_ptr<ZADBannerAdViewDelegate> adViewDelegate(const ZADSlotAdViewEvents& slot);
};
