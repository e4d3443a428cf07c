#include "ads/render/screens/ZADSupplementalAdAppViewController.h"
#include "ads/render/ZADSlotRendering.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADMRAIDEventHandling.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/core/slot/ZADSlotMRAIDBridge.h"
#include "ads/render/adview/ZADAdView.h"

#include <utility>

namespace {

void tellState(const std::shared_ptr<ZADAdView>& adView, const char* state) {
    if (adView) {
        adView->dispatchSDKEventParameters("onStateChanged",
                                           PlistValue::Dictionary{{"state", PlistValue(state)}});
    }
}

} // namespace

std::shared_ptr<ZADAdView> ZADSupplementalAdAppViewController::bannerAdView() const {
    auto slot = this->slot();
    return slot ? ZADSlotRendering::adView(*slot) : nullptr;
}

void ZADSupplementalAdAppViewController::finishAppearing() {
    ZADAdAppViewController::finishAppearing();
    // The page is the creative's own expanded state: it knows all an expanded banner's page
    // knows before it hears it is ready. Without the creative's handler (the slot has gone
    // or its ad is no rich-media one) it hears its state and readiness only.
    auto slot = this->slot();
    auto handler = slot && slot->ad() ? slot->ad()->MRAIDEventHandler() : nullptr;
    if (handler) {
        handler->readyExpandedPage(*adView());
    } else {
        // Its state first: a ready listener reads the state, which must be "expanded" then.
        tellState(adView(), "expanded");
        adView()->dispatchSDKEventParameters("onReadyEventReceived",
                                             ZADSlotMRAIDBridge::readiness());
    }
    tellState(bannerAdView(), "expanded");
    bannerToldExpanded_ = true;
}

void ZADSupplementalAdAppViewController::finishDismissal() {
    ZADAdAppViewController::finishDismissal();
    // The dismissal finishes both when the screen disappears and when its presenter is done.
    if (std::exchange(bannerToldExpanded_, false)) {
        tellState(bannerAdView(), "default");
    }
}

void ZADSupplementalAdAppViewController::viewDidAppear(bool animated) {
    ZADAdAppViewController::viewDidAppear(animated);
    adView()->dispatchSDKEventParameters("onAdVisibilityChanged",
                                         PlistValue::Dictionary{{"visible", PlistValue("1")}});
}

void ZADSupplementalAdAppViewController::viewDidDisappear(bool animated) {
    ZADAdAppViewController::viewDidDisappear(animated);
    adView()->dispatchSDKEventParameters("onAdVisibilityChanged",
                                         PlistValue::Dictionary{{"visible", PlistValue("0")}});
}
