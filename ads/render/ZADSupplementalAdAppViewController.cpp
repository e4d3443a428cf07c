/*
 * Reports a supplemental ad screen's lifecycle as SDK events to two pages: the screen's own ad
 * view and its slot's banner ad view. On appearing, it tells its own page it is ready, with the
 * SDK version, and tells both pages the state is expanded. On dismissal only the banner returns to
 * the default state, and visibility events follow viewDidAppear and viewDidDisappear. Each
 * override runs the base class first.
 */
#include "ads/render/ZADSupplementalAdAppViewController.h"

#include "ads/core/ZADRequest.h"
#include "ads/core/ZADSlot.h"
#include "ads/render/ZADAdView.h"

namespace {

// Skips a missing view, so a screen without a slot, or a slot without an ad view, sends nothing.
void tellState(const std::shared_ptr<ZADAdView>& adView, const char* state) {
    if (adView) {
        adView->dispatchSDKEventParameters("onStateChanged",
                                           PlistValue::Dictionary{{"state", PlistValue(state)}});
    }
}

} // namespace

std::shared_ptr<ZADAdView> ZADSupplementalAdAppViewController::bannerAdView() const {
    auto slot = this->slot();
    return slot ? slot->adView() : nullptr;
}

void ZADSupplementalAdAppViewController::finishAppearing() {
    ZADAdAppViewController::finishAppearing();
    // The ready event comes first, so this page has the SDK version before both views hear
    // "expanded".
    adView()->dispatchSDKEventParameters(
        "onReadyEventReceived", PlistValue::Dictionary{{"js", PlistValue(ZADRequest::sdkVersion())}});
    tellState(adView(), "expanded");
    tellState(bannerAdView(), "expanded");
}

void ZADSupplementalAdAppViewController::finishDismissal() {
    ZADAdAppViewController::finishDismissal();
    // Only the banner returns to "default"; this screen's own view gets no state on dismissal.
    tellState(bannerAdView(), "default");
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
