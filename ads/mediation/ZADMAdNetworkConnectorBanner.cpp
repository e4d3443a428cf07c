/*
 * Checks banner requests before they reach the adapter, and feeds the banner's callbacks into the
 * base's failure, delivery, click and full-screen paths. didNetworkReturn_ records that the
 * network has answered once, so each later answer is flagged in the pings as the network's own
 * refresh.
 */
#include "ads/mediation/ZADMAdNetworkConnectorBanner.h"

#include "ads/core/ZADAdType.h"
#include "ads/core/slot/ZADSlotMediationEvents.h"
#include "ads/mediation/ZADMAdManager.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"

std::shared_ptr<ZADMAdNetworkConnectorBanner> ZADMAdNetworkConnectorBanner::alloc() {
    return make<ZADMAdNetworkConnectorBanner>();
}

void ZADMAdNetworkConnectorBanner::getAdFromAdapterWithType(
    const std::shared_ptr<ZADAdType>& adType) {
    // Without an adapter, the base fails the attempt at once; a null type is refused along with
    // interstitials.
    if (!adapter()) {
        ZADMAdNetworkConnector::getAdFromAdapterWithType(adType);
    } else if (!adType || adType->isInterstitial()) {
        failRequestWithMessage("Connector " + className() + " doesn't support interstitial");
    } else if (!ZADAdSizeValidate(adType->adSize())) {
        failRequestWithMessage("Banner adType requested is invalid.");
    } else {
        adapter()->getBannerWithSize(adType->adSize());
    }
}

void ZADMAdNetworkConnectorBanner::adapterDidFailAd(ZADMAdNetworkAdapter& adapter,
                                                    const std::shared_ptr<NSError>& error) {
    if (!matches(adapter)) {
        return;
    }
    // The refresh flag is copied before didNetworkReturn_ is set, so the first answer, failure or
    // view, is not a refresh and each later one is: the first view pings with false, the second
    // with true.
    setDidNetworkRefresh(didNetworkReturn_);
    didNetworkReturn_ = true;
    reportFailureToManager(error);
}

void ZADMAdNetworkConnectorBanner::adapterDidReceiveAdView(ZADMAdNetworkAdapter& adapter,
                                                           const std::shared_ptr<UIView>& view) {
    if (!matches(adapter)) {
        return;
    }
    setDidNetworkRefresh(didNetworkReturn_);
    didNetworkReturn_ = true;
    // A new view reopens the click latch before delivery, so its first click pings again.
    rearmClick();
    deliverAdViewToManager(view);
}

void ZADMAdNetworkConnectorBanner::adapterClickDidOccurInBanner(ZADMAdNetworkAdapter& adapter,
                                                                const std::shared_ptr<UIView>&) {
    adapterDidGetAdClick(adapter);
}

void ZADMAdNetworkConnectorBanner::adapterWillPresentFullScreenModal(ZADMAdNetworkAdapter&) {
    // Opening the full-screen modal counts as a click for both the slot and the ping; no adapter
    // match is checked.
    fullScreenWillPresent();
    if (auto owner = slot()) {
        owner->adWillPresentScreen();
    }
    reportClick();
}

void ZADMAdNetworkConnectorBanner::adapterWillDismissFullScreenModal(ZADMAdNetworkAdapter&) {
    if (auto owner = slot()) {
        owner->adWillDismissScreen();
    }
}

void ZADMAdNetworkConnectorBanner::adapterDidDismissFullScreenModal(ZADMAdNetworkAdapter&) {
    // Ends the presentation begun by fullScreenWillPresent before the slot hears of the dismissal.
    fullScreenDidDismiss();
    if (auto owner = slot()) {
        owner->adDidDismissScreen();
    }
}
