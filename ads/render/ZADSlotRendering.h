// The rendering layer's side of a slot's ad view: it makes the ad view and its banner web
// delegate for a slot (the factory the core's ZADSlotAdView asks, registered by
// registerAdsRenderClasses) and the delegate of an ad network's script page, and gives the rendering layer and the formats back the
// concrete types of what it made, where they need more than the core's interfaces.
#pragma once

#include "ads/core/ZADSlotAdView.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>

class NSURL;
class ZADAdView;
class ZADBannerAdViewDelegate;
class ZADSlot;
class ZADSlotWebViewDelegate;

class ZADSlotRendering {
public:
    static ZADSlotAdView::Made makeForSlot(const CGRect& frame,
                                           const std::shared_ptr<ZADSlot>& slot);
    // The web delegate of an ad network's script page (the factory the core's
    // ZADSlotWebViewDelegate asks), made the ad view's delegate.
    static std::shared_ptr<ZADSlotWebViewDelegate>
    makeAdNetworkJavaScriptDelegate(ZADSlotAdView& adView, const std::shared_ptr<ZADSlot>& slot,
                                    const std::shared_ptr<NSURL>& passbackURL);

    // The slot's ad view and web delegate; null when it has none (an invalidated slot).
    static std::shared_ptr<ZADAdView> adView(const ZADSlot& slot);
    static std::shared_ptr<ZADBannerAdViewDelegate> adViewDelegate(const ZADSlot& slot);
};
