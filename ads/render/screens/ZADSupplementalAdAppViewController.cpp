#include "ads/render/screens/ZADSupplementalAdAppViewController.h"
#include "ads/render/ZADSlotRendering.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADMRAIDEventHandling.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/core/slot/ZADSlotMRAIDBridge.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURLError.h"
#include "platform/uikit/WeakAction.h"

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

void ZADSupplementalAdAppViewController::configureView() {
    ZADAdAppViewController::configureView();
    // The page's load starts here; one that neither loads nor fails would leave the screen
    // blank for good.
    dispatch_after(kPageLoadDeadline, dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADSupplementalAdAppViewController>(),
                            [](ZADSupplementalAdAppViewController& self) {
                                if (!self.isLoaded()) {
                                    self.failToShowPage("The expanded page did not load in time.");
                                }
                            }));
}

void ZADSupplementalAdAppViewController::pageDidFailLoadWithError(const NSError& error) {
    // A load replaced by another (a redirect, the page's own navigation) is no failure; nor
    // is a later page's, once the screen has shown one.
    if (isLoaded() || error.code() == NSURLErrorCancelled) {
        return;
    }
    failToShowPage("The expanded page failed to load.");
}

void ZADSupplementalAdAppViewController::failToShowPage(const std::string& reason) {
    if (std::exchange(failedToShowPage_, true)) {
        return;
    }
    auto slot = this->slot();
    if (auto handler = slot && slot->ad() ? slot->ad()->MRAIDEventHandler() : nullptr) {
        handler->handleErrorAction(reason, "expand");
    }
    if (ownsItself() || presentingViewController()) {
        relinquishScreenWithCompletion(nullptr);
    }
}

void ZADSupplementalAdAppViewController::finishAppearing() {
    ZADAdAppViewController::finishAppearing();
    // The page failed while the screen was on its way up: it goes now that it is up, and
    // neither page hears of an expanded state that never showed.
    if (failedToShowPage_) {
        relinquishScreenWithCompletion(nullptr);
        return;
    }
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
