/*
 * Shows a slot's ad view as a full-screen interstitial. The slot is held weakly as a
 * ZADSlotControl, while the base class receives its ad-view events. Presenting requires the slot's
 * placement, which is then held strongly until dismissal finishes. Appearing and relinquishing the
 * screen send "onshow" and "onhide" to the ad view and toggle its on-screen state. finishDismissal
 * releases the ad view and the placement.
 */
#include "ads/formats/interstitial/ZADInterstitialViewController.h"

#include "ads/base/ZADLogger.h"
#include "ads/core/ZADAd.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/render/ZADOrientationFunctions.h"
#include "ads/render/adview/ZADAdView.h"

std::shared_ptr<ZADInterstitialViewController>
ZADInterstitialViewController::initWithSlotAdView(const std::shared_ptr<ZADSlotControl>& slot,
                                                  const std::shared_ptr<ZADAdView>& adView) {
    auto controller = make<ZADInterstitialViewController>();
    controller->setUpWithAdView(adView);
    controller->setSlotControl(slot);
    // The ad view gets only a weak reference back, so it does not keep the controller alive.
    controller->adView()->setViewController(controller->weakSelf<UIViewController>());
    return controller;
}

void ZADInterstitialViewController::setSlotControl(const std::shared_ptr<ZADSlotControl>& slot) {
    slotControl_ = slot;
    // A null slot also clears the base's slot.
    setSlot(slot ? slot->adViewEvents() : nullptr);
}

bool ZADInterstitialViewController::presentFromViewControllerCompletion(
    const std::shared_ptr<UIViewController>& from, std::function<void()> completion) {
    auto slot = slotControl_.lock();
    // Read at each presentation. A vanished slot or a missing placement returns false without
    // presenting.
    placement_ = slot ? slot->placement() : nullptr;
    if (!placement_) {
        return false;
    }
    return ZADAdAppViewController::presentFromViewControllerCompletion(from, std::move(completion));
}

bool ZADInterstitialViewController::isLoaded() const {
    auto slot = slotControl_.lock();
    return slot && slot->state() == ZADSlotControl::ValidAd;
}

void ZADInterstitialViewController::finishAppearing() {
    ZADAdAppViewController::finishAppearing();
    if (adView()) {
        adView()->dispatchSDKEventParameters("onshow", std::nullopt);
        adView()->setOnScreen(true);
    }
}

void ZADInterstitialViewController::relinquishScreenWithCompletion(
    std::function<void()> completion) {
    if (adView()) {
        adView()->dispatchSDKEventParameters("onhide", std::nullopt);
        adView()->setOnScreen(false);
    }
    ZADAdAppViewController::relinquishScreenWithCompletion(std::move(completion));
}

void ZADInterstitialViewController::finishDismissal() {
    // Keeps this object alive for the rest of the method, even if the base's dismissal releases
    // its other owners.
    auto keepAlive = self<ZADInterstitialViewController>();
    ZADAdAppViewController::finishDismissal();
    // Released only after the base has finished dismissing.
    setAdView(nullptr);
    placement_.reset();
}

void ZADInterstitialViewController::viewWillTransitionToSizeWithTransitionCoordinator(
    const CGSize& size) {
    auto adView = this->adView();
    // Size changes outside split screen, or without an ad view, leave the ad as it is.
    if (!ZADIsSplitScreenEnabled() || !adView) {
        return;
    }
    CGRect frame = adView->frame();
    frame.size = size;
    adView->setFrame(frame);
    auto slot = slotControl_.lock();
    // With no slot or ad the threshold is 0, so any overflow closes. Content 600 tall in a
    // 550-tall window overflows by 50: a threshold of 40 closes the ad, while 60 keeps it.
    const double threshold = slot && slot->ad() ? slot->ad()->croppedContentThreshold() : 0;
    const CGSize content = adView->contentSize();
    if (content.height - size.height > threshold || content.width - size.width > threshold) {
        ZADLogger::sharedInstance()->logPublicMessage(
            "Window size has changed and is too small for the interstitial. Ad will close.");
        relinquishScreenWithCompletion(nullptr);
    }
}
