/*
 * Handles one interstitial attempt. The request goes to the adapter only when the type is an
 * interstitial. The adapter's callbacks then come back here: a delivered interstitial goes to the
 * ad manager, and present and dismiss events go to the slot. The will-dismiss flag makes sure the
 * slot hears adWillDismissScreen before adDidDismissScreen, even when the adapter sends only the
 * did-dismiss callback.
 */
#include "ads/mediation/ZADMAdNetworkConnectorInterstitial.h"

#include "ads/core/ZADAdType.h"
#include "ads/core/slot/ZADSlotMediationEvents.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"

std::shared_ptr<ZADMAdNetworkConnectorInterstitial> ZADMAdNetworkConnectorInterstitial::alloc() {
    return make<ZADMAdNetworkConnectorInterstitial>();
}

void ZADMAdNetworkConnectorInterstitial::getAdFromAdapterWithType(
    const std::shared_ptr<ZADAdType>& adType) {
    // With no adapter yet, the base connector decides what happens to the request.
    if (!adapter()) {
        ZADMAdNetworkConnector::getAdFromAdapterWithType(adType);
    } else if (adType && adType->isInterstitial()) {
        adapter()->getInterstitial();
    } else {
        // A null type or any banner type fails the attempt here, so the adapter is never asked for
        // an interstitial it was not set up for.
        failRequestWithMessage("Invalid mediation ad requested from interstitial object.");
    }
}

void ZADMAdNetworkConnectorInterstitial::adapterDidReceiveInterstitial(
    ZADMAdNetworkAdapter& adapter) {
    // The one-argument callback forwards a null interstitial object, so the manager receives the
    // same call from either form.
    adapterDidReceiveInterstitial(adapter, nullptr);
}

void ZADMAdNetworkConnectorInterstitial::adapterDidReceiveInterstitial(
    ZADMAdNetworkAdapter& adapter, const std::shared_ptr<NSObject>& interstitial) {
    // Callbacks from an adapter that matches() rejects are dropped, so they never reach the
    // manager.
    if (!matches(adapter)) {
        return;
    }
    rearmClick();
    if (auto manager = adManager()) {
        manager->adRequestReturnsFromConnectorWithInterstitial(
            self<ZADMAdNetworkConnectorInterstitial>(), interstitial);
    }
}

void ZADMAdNetworkConnectorInterstitial::adapterDidFailInterstitial(
    ZADMAdNetworkAdapter& adapter, const std::shared_ptr<NSError>& error) {
    // Interstitial load failures take the connector's general ad-failure path.
    adapterDidFailAd(adapter, error);
}

void ZADMAdNetworkConnectorInterstitial::adapterWillPresentInterstitial(ZADMAdNetworkAdapter&) {
    // The full-screen state is updated first, then the slot is told, and only then is the
    // impression reported.
    fullScreenWillPresent();
    if (auto owner = slot()) {
        owner->adWillPresentScreen();
    }
    reportImpression();
}

void ZADMAdNetworkConnectorInterstitial::adapterDidFailToPresentInterstitial(
    ZADMAdNetworkAdapter&) {
    if (auto owner = slot()) {
        owner->adDidFailToPresentScreen();
    }
}

void ZADMAdNetworkConnectorInterstitial::adapterWillDismissInterstitial(ZADMAdNetworkAdapter&) {
    // The flag is set before the slot is told, so adapterDidDismissInterstitial knows the
    // will-dismiss step has already run.
    calledWillDismissInterstitial_ = true;
    if (auto owner = slot()) {
        owner->adWillDismissScreen();
    }
}

void ZADMAdNetworkConnectorInterstitial::adapterDidDismissInterstitial(
    ZADMAdNetworkAdapter& adapter) {
    // An adapter that skips the will callback still produces adWillDismissScreen before
    // adDidDismissScreen, through the same method, which also sets the flag.
    if (!calledWillDismissInterstitial_) {
        adapterWillDismissInterstitial(adapter);
    }
    fullScreenDidDismiss();
    if (auto owner = slot()) {
        owner->adDidDismissScreen();
    }
}
