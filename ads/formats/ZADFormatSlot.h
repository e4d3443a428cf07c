// How a format makes its slot: on an ad view of the rendering layer, which the format makes
// and keeps (weakly, as the slot owns it) to place and configure it, with the view's
// rendering parts and a mediation manager. The format holds the slot by the control its
// owners have of it; the slot itself sees only the core's interfaces.
#pragma once

#include <memory>

class ZADAdView;
class ZADSlotControl;

class ZADFormatSlot {
public:
    static std::shared_ptr<ZADSlotControl> initWithAdView(const std::shared_ptr<ZADAdView>& adView);
    // `adView` while `slot` still shows its ads in it: an invalidated slot has let it go.
    static std::shared_ptr<ZADAdView> adViewOfSlot(const std::weak_ptr<ZADAdView>& adView,
                                                   const ZADSlotControl* slot);
};
