// The rendering layer's side of a slot's ad view: it makes the ad view and its banner web
// delegate for a slot (the factory the core's ZADSlotAdView asks, registered by
// registerAdsRenderClasses), and gives the rendering layer and the formats back the
// concrete types of what it made, where they need more than the core's interfaces.
#pragma once

#include "ads/core/ZADSlotAdView.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>

class ZADAdView;
class ZADBannerAdViewDelegate;
class ZADSlot;

class ZADSlotRendering {
public:
    static ZADSlotAdView::Made makeForSlot(const CGRect& frame,
                                           const std::shared_ptr<ZADSlot>& slot);

    // The slot's ad view and web delegate; null when it has none (an invalidated slot).
    static std::shared_ptr<ZADAdView> adView(const ZADSlot& slot);
    static std::shared_ptr<ZADBannerAdViewDelegate> adViewDelegate(const ZADSlot& slot);
};
