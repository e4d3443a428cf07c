#include "ads/formats/ZADFormatSlot.h"

#include "ads/core/ZADSlot.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"

std::shared_ptr<ZADSlotControl>
ZADFormatSlot::initWithAdView(const std::shared_ptr<ZADAdView>& adView) {
    // ZADSlot hands the new slot to this factory, so the rendering parts and the mediation manager
    // are wired to that slot's event interfaces.
    return ZADSlot::initWithParts([&](const std::shared_ptr<ZADSlot>& slot) {
        auto parts = ZADSlotRendering::partsForSlotAdView(slot->adViewEvents(), adView);
        parts.mediationManager = ZADMAdManager::initWithSlot(slot->mediationEvents());
        return parts;
    });
}

std::shared_ptr<ZADAdView> ZADFormatSlot::adViewOfSlot(const std::weak_ptr<ZADAdView>& adView,
                                                       const ZADSlotControl* slot) {
    // A null slot, or one that no longer has an ad view, gives null even while the weak view is
    // still alive.
    return slot && slot->adView() ? adView.lock() : nullptr;
}
