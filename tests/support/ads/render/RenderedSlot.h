// A slot as the tests below the formats make one: on a real ad view of the rendering layer,
// with the view's web delegate and swipe presenter, and no mediation manager.
#pragma once

#include "ads/core/ZADSlot.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>

class RenderedSlot {
public:
    static std::shared_ptr<ZADSlot> make() {
        return onAdView(ZADAdView::initWithFrame(CGRectZero));
    }
    static std::shared_ptr<ZADSlot> onAdView(const std::shared_ptr<ZADAdView>& adView) {
        return ZADSlot::initWithParts([&](const std::shared_ptr<ZADSlot>& slot) {
            return ZADSlotRendering::partsForSlotAdView(slot->adViewEvents(), adView);
        });
    }
};
