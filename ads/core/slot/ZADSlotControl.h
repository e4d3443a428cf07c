// What the ad object that owns a slot (a banner view, an interstitial and its screen, a
// native ad and its loader, the interstitial pool's entries, the ZEZ and search formats)
// may ask of it: who hears the slot, what it loads and how, the load's outcome, and the
// impressions and sightings only the owner knows of. It is also the slot the slot's
// delegates are told about. The owner holds its slot by this and never sees the load road,
// the core page's questions or the ad view's events. Main thread.
#pragma once

#include "ads/core/slot/ZADSlotEventLines.h"
#include "ads/core/slot/ZADSlotLoadStateMachine.h"

#include <memory>
#include <optional>
#include <string>

class NSObject;
class UIViewController;
class ZADAd;
class ZADAdType;
class ZADCorrelator;
class ZADRequest;
class ZADSlot;
class ZADSlotActiveView;
class ZADSlotAdEventDelegate;
class ZADSlotAdKeyDelegate;
class ZADSlotAdLoadDelegate;
class ZADSlotAdResponseDelegate;
class ZADSlotAdView;
class ZADSlotAdViewEvents;
class ZADSlotDelegate;
class ZADSlotTracking;

class ZADSlotControl {
public:
    using State = ZADSlotLoadStateMachine::State;
    using enum ZADSlotLoadStateMachine::State;

    virtual ~ZADSlotControl() = default;

    // Who hears the slot (held weakly).
    virtual void setSlotDelegate(std::weak_ptr<ZADSlotDelegate> delegate) = 0;
    virtual void setAdEventDelegate(std::weak_ptr<ZADSlotAdEventDelegate> delegate) = 0;
    virtual void setAdLoadDelegate(std::weak_ptr<ZADSlotAdLoadDelegate> delegate) = 0;
    virtual void setAdResponseDelegate(std::weak_ptr<ZADSlotAdResponseDelegate> delegate) = 0;
    virtual void setAdKeyDelegate(std::weak_ptr<ZADSlotAdKeyDelegate> delegate) = 0;

    // What it loads.
    virtual const std::string& adUnitID() const = 0;
    virtual void setAdUnitID(std::string adUnitID) = 0;
    virtual const std::shared_ptr<ZADAdType>& adType() const = 0;
    // A new type with `reload` hides the ad view until the next ad and loads again when the
    // slot has loaded before.
    virtual void setAdTypeAndReloadRequest(const std::shared_ptr<ZADAdType>& adType,
                                           bool reload) = 0;
    // Shared with the other slots of one page view: its value goes with every request.
    virtual const std::shared_ptr<ZADCorrelator>& correlator() const = 0;
    virtual void setCorrelator(std::shared_ptr<ZADCorrelator> correlator) = 0;
    virtual bool manualImpressionsEnabled() const = 0;
    virtual void setManualImpressionsEnabled(bool enabled) = 0;
    // Where a custom-rendered ad is shown (held weakly); a pending one is rendered there.
    virtual std::shared_ptr<NSObject> placement() const = 0;
    virtual void setPlacement(const std::shared_ptr<NSObject>& placement) = 0;
    virtual bool reloadable() const = 0;
    virtual void setReloadable(bool reloadable) = 0;
    // The "ad:" lines it writes and what they call its ads.
    virtual void setEventLines(ZADSlotEventLines lines) = 0;
    // The reload timer starts again, when the slot may reload.
    virtual void scheduleAdReloadTimer() = 0;

    // How it loads. A load not taken (one under way that may not be preempted, a refusal
    // of the slot delegate, an inactive application) leaves the slot as it was.
    virtual void loadRequest(const std::shared_ptr<ZADRequest>& request) = 0;
    // The owner goes away: nothing more is loaded or reported.
    virtual void cancelPendingAndFutureActions() = 0;
    // Lets go of the ad view and its delegate.
    virtual void invalidate() = 0;
    // The application renders the custom-rendered ad the slot offered, then says it is
    // shown: the load ends as a valid ad.
    virtual void willStartAdRendering() = 0;
    virtual void didReceiveValidAd() = 0;

    // The load's outcome.
    virtual State state() const = 0;
    virtual const std::shared_ptr<ZADRequest>& loadingRequest() const = 0;
    virtual const std::shared_ptr<ZADAd>& ad() const = 0;
    // The ad's view; null once the slot has let it go.
    virtual const std::shared_ptr<ZADSlotAdView>& adView() const = 0;
    // The last load was the reload timer's.
    virtual bool hasAutoRefreshed() const = 0;
    // The ad shown came through mediation; only such an interstitial is presented this way.
    virtual bool isMediating() const = 0;
    virtual void presentMediatedInterstitialFromRootViewController(
        const std::shared_ptr<UIViewController>& root) = 0;

    // Impressions and clicks, and where the ad is seen.
    virtual const std::shared_ptr<ZADSlotTracking>& tracking() const = 0;
    virtual const std::shared_ptr<ZADSlotActiveView>& activeView() const = 0;
    // The slot as the rendering layer sees it, for the screens a format shows its ad in and
    // what its views tell (a banner's window moves); a hold on it is a hold on the slot.
    virtual std::shared_ptr<ZADSlotAdViewEvents> adViewEvents() = 0;

    // The whole slot, for what reaches past its owners' view of it (the engine's tests and
    // benchmarks).
    virtual std::shared_ptr<ZADSlot> wholeSlot() = 0;
};
