#include "ads/render/screens/ZADSupplementalAdAppViewController.h"
#include "ads/render/ZADSlotRendering.h"

#include "ads/core/public/ZADRequest.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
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
    adView()->dispatchSDKEventParameters(
        "onReadyEventReceived",
        PlistValue::Dictionary{{"js", PlistValue(ZADRequest::sdkVersion())}});
    tellState(adView(), "expanded");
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
