/*
 * Adds the ZEZ slot questions to ZADInterstitial and answers them through the ZEZSlotOwner
 * helpers. Each load's start records the correlation ID, and the later preempt question compares
 * it with the slot's current correlator. App events go to the weakly held app-event delegate. A
 * custom-rendering notice switches the interstitial to custom rendering for good and offers the ad
 * to the custom-rendered delegate; after that, presenting only logs a message.
 */
#include "ads/formats/public/ZEZInterstitial.h"

#include "ads/base/ZADLogger.h"
#include "ads/core/public/ZADCorrelator.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/public/ZADAppEventDelegate.h"
#include "ads/formats/public/ZEZCustomRenderedInterstitialDelegate.h"
#include "platform/base/Check.h"

std::shared_ptr<ZEZInterstitial> ZEZInterstitial::initWithAdUnitID(std::string adUnitID) {
    auto interstitial = make<ZEZInterstitial>();
    interstitial->setAdUnitID(std::move(adUnitID));
    return interstitial;
}

std::shared_ptr<ZADCorrelator> ZEZInterstitial::correlator() const {
    // Reading the correlator never creates a slot; only setCorrelator does.
    return slot() ? slot()->correlator() : nullptr;
}

void ZEZInterstitial::setCorrelator(std::shared_ptr<ZADCorrelator> correlator) {
    if (!correlator) {
        return;
    }
    if (!slot()) {
        // The slot is created here so that a correlator set before the first load is kept rather
        // than dropped.
        createSlot();
    }
    slot()->setCorrelator(std::move(correlator));
}

void ZEZInterstitial::presentFromRootViewController(const std::shared_ptr<UIViewController>& root) {
    if (customAdRenderingEnabled_) {
        ZADLogger::sharedInstance()->logPublicMessage(kCustomRenderingPresentMessage);
        return;
    }
    ZADInterstitial::presentFromRootViewController(root);
}

void ZEZInterstitial::slotWillLoadAdWithRequest(ZADSlotControl& slot,
                                                const std::shared_ptr<ZADRequest>&) {
    noteLoadBeginning(slot);
}

std::optional<bool> ZEZInterstitial::slotShouldPreemptInProgressRequest(ZADSlotControl& slot) {
    return shouldPreemptInProgressRequest(slot);
}

void ZEZInterstitial::slotDidReceiveAppEventWithInfo(ZADSlotControl&, const std::string& name,
                                                     const std::optional<std::string>& info) {
    DCHECK_ON_MAIN_THREAD();
    if (auto delegate = appEventDelegate()) {
        delegate->interstitialDidReceiveAppEventWithInfo(*this, name, info);
    }
}

std::optional<bool> ZEZInterstitial::slotNotifyPublisherToRenderCustomRenderingAdError(
    ZADSlotControl& slot, std::shared_ptr<NSError>& error) {
    // The flag is set before the offer and stays set even when there is no delegate and the offer
    // fails, so presentation stays blocked either way.
    customAdRenderingEnabled_ = true;
    return offerCustomRenderedAd(
        slot, *this, customRenderedInterstitialDelegate(),
        &ZEZCustomRenderedInterstitialDelegate::interstitialDidReceiveCustomRenderedAd,
        "ZEZCustomRenderedInterstitialDelegate", "Interstitial", error);
}
