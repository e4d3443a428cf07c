// What mediation (the slot's manager, its waterfall's connectors, the reading of a mediation
// answer) tells the slot whose load it mediates, and what it asks of it; the built-in
// adapters reach it through their connector, and drive the formats' own slots by the
// formats' control (ZADSlotControl). Mediation holds this, never the slot: the slot hands it
// out sharing its own ownership, so a hold on it is a hold on the slot. Main thread.
#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>

class NSError;
class UIView;
class UIViewController;
class ZADAd;
class ZADAdType;
class ZADRequest;
class ZADSlotStatistics;

class ZADSlotMediationEvents {
public:
    virtual ~ZADSlotMediationEvents() = default;

    // The load and its ad.
    virtual const std::string& adUnitID() const = 0;
    virtual const std::shared_ptr<ZADAdType>& adType() const = 0;
    virtual const std::shared_ptr<ZADRequest>& loadingRequest() const = 0;
    virtual const std::shared_ptr<ZADAd>& ad() const = 0;
    // The slot's statistics, where the adapters' timings and fill status go.
    virtual const std::shared_ptr<ZADSlotStatistics>& slotStats() const = 0;
    // The size the answer announced ("320x50"), until the owner takes it; zero when none.
    virtual CGSize newAdSize() const = 0;
    virtual void setNewAdSize(CGSize size) = 0;

    // How the mediation answer ends the load: it becomes the shown ad, the owner is handed
    // the winning network's view (taking a size the ad announced), the ad is valid and the
    // owner told; or the load fails (cancelling what else is pending when asked).
    virtual void finishedLoadingAdResponse(const std::shared_ptr<ZADAd>& ad) = 0;
    virtual void setViewForAdUsingView(const std::shared_ptr<UIView>& view) = 0;
    virtual void didReceiveValidAd() = 0;
    virtual void adFinishedLoadingContent() = 0;
    virtual void
    didFailToReceiveAdWithErrorShouldCancelPendingActions(const std::shared_ptr<NSError>& error,
                                                          bool cancelPendingActions) = 0;
    // The shown network refreshed on its own with a new view: the slot has auto-refreshed.
    virtual void mediatedAdNetworkAutoRefreshed() = 0;
    // The shown network failed a refresh of its own: the slot has auto-refreshed, and the
    // load delegate hears the error.
    virtual void
    mediatedAdNetworkRefreshDidFailWithError(const std::shared_ptr<NSError>& error) = 0;

    // Reloading at the configuration's interval.
    virtual void setReloadInterval(double seconds) = 0;
    virtual void scheduleAdReloadTimer() = 0;

    // The networks' screens and their leaving the application.
    // What a network presents its screens from: the owner's root controller.
    virtual std::shared_ptr<UIViewController> rootViewController() const = 0;
    virtual void adWillPresentScreen() = 0;
    // The network's screen could not be shown: none comes, and no dismissal.
    virtual void adDidFailToPresentScreen() = 0;
    virtual void adWillDismissScreen() = 0;
    virtual void adDidDismissScreen() = 0;
    virtual void adWillLeaveApplication() = 0;
    virtual void willLeaveAppDueToClick() = 0;
};
