// What a slot's owner (the slot delegate) hears of its ad's view and size: the view handed
// over, with the size the ad announced ("320x50") taken once when it is one of the owner's
// valid sizes (the ad view then follows the owner's bounds), and the page's content size,
// which is the fluid ad's own and the ad's announced size for any other. Main thread.
#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>

class UIView;
struct ZADSlotContext;

class ZADSlotOwnerSize {
public:
    // Tells the owner the view that shows the ad (null: none), then offers it the size the
    // ad announced, which is forgotten either way.
    static void handOverAdView(ZADSlotContext& context, const std::shared_ptr<UIView>& view);
    static void contentSizeDidChange(const ZADSlotContext& context, const CGSize& size);
};
