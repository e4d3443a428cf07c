/*
 * Implements the single-use full-screen ad on top of a slot. loadRequest hops to the main queue,
 * where it either takes over a pooled slot or makes a new one. The slot's questions and events
 * then come back through the protected interfaces and are turned into delegate callbacks.
 * presentFromRootViewController checks readiness, orientation and split-screen fit, then either
 * hands a mediated ad to its network or shows its own view controller; once past those checks the
 * interstitial counts as used. Screen events arriving during that presentation call are queued and
 * told only if it succeeds, and a file-scope holder keeps one mediated interstitial alive until
 * its network's dismissal.
 */
#include "ads/formats/public/ZADInterstitial.h"

#include "ads/base/ZADLogger.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/base/ZADViewUtilities.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADSDKCoreControllerDelegate.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotActiveView.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/core/slot/ZADSlotTracking.h"
#include "ads/formats/ZADFormatSlot.h"
#include "ads/formats/interstitial/ZADInterstitialViewController.h"
#include "ads/formats/pool/ZADInterstitialCache.h"
#include "ads/formats/pool/ZADInterstitialCacheEntry.h"
#include "ads/formats/public/ZADInterstitialDelegate.h"
#include "ads/formats/reward/ZADInterstitialRewardBasedVideoAdDelegate.h"
#include "ads/render/ZADOrientationFunctions.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCSI.h"
#include "ads/signals/ZADDevice.h"
#include "platform/base/Check.h"
#include "platform/dispatch/dispatch.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/WeakAction.h"

#include <cmath>
#include <utility>

namespace {
void logPublicMessage(const std::string& message) {
    ZADLogger::sharedInstance()->logPublicMessage(message);
}

// The mediated interstitial on screen, kept from its presentation to its dismissal: an
// application may let go of its interstitial once told it will present, and the slot, the
// mediation manager, the winning connector and its adapter would go with it while the
// network's screen is still up. One at most: a network that never tells its dismissal
// keeps its interstitial only until another mediated interstitial presents.
std::shared_ptr<ZADInterstitial>& mediatedInterstitialOnScreen() {
    // Allocated on the heap and never deleted, so the holder is not destroyed at program exit; it
    // holds at most one strong reference.
    static auto* held = new std::shared_ptr<ZADInterstitial>();
    return *held;
}

// Lets the held interstitial go on the main queue's next turn, never inside the call that
// told the dismissal (the connector's own call is still running in it).
void releaseMediatedInterstitialOnScreen() {
    // std::exchange empties the holder first, so a new interstitial stored right after never meets
    // the old one. The block's capture then keeps the old reference until the block runs on the
    // main queue and is destroyed there.
    if (auto held = std::exchange(mediatedInterstitialOnScreen(), nullptr)) {
        dispatch_async(dispatch_get_main_queue(), [held = std::move(held)] {});
    }
}
} // namespace

std::shared_ptr<ZADInterstitial> ZADInterstitial::initWithAdUnitID(std::string adUnitID) {
    auto interstitial = make<ZADInterstitial>();
    interstitial->adUnitID_ = std::move(adUnitID);
    return interstitial;
}

std::shared_ptr<ZADAdView> ZADInterstitial::adView() const {
    return ZADFormatSlot::adViewOfSlot(adView_, slot_.get());
}

// An interstitial that never loaded has no slot and nothing to undo. Otherwise active-view
// reporting is finished first, then the ad view is detached from any view controller, and the
// slot's pending and future actions are cancelled last.
ZADInterstitial::~ZADInterstitial() {
    if (!slot_) {
        return;
    }
    slot_->activeView()->finishActiveViewReporting();
    if (auto adView = this->adView()) {
        adView->setViewController({});
    }
    slot_->cancelPendingAndFutureActions();
}

void ZADInterstitial::setAdUnitID(std::string adUnitID) {
    adUnitID_ = std::move(adUnitID);
    if (slot_) {
        slot_->setAdUnitID(adUnitID_);
    }
}

// Builds the slot around a new ad view the size of the portrait screen, and points every slot and
// page delegate at this object before any load. adView_ keeps the view only weakly, since the slot
// holds it. Event lines set earlier through setEventLines are applied here, so the order of those
// two calls does not matter.
void ZADInterstitial::createSlot() {
    auto adView =
        ZADAdView::initWithFrame(ZADDevice::sharedInstance()->standardizedPortraitScreenBounds());
    adView_ = adView;
    slot_ = ZADFormatSlot::initWithAdView(adView);
    const auto self = this->self<ZADInterstitial>();
    slot_->setSlotDelegate(self->selfAs<ZADSlotDelegate>());
    slot_->setAdEventDelegate(self->selfAs<ZADSlotAdEventDelegate>());
    slot_->setAdLoadDelegate(self->selfAs<ZADSlotAdLoadDelegate>());
    adView->configureAsInterstitialAdView();
    adView->setRewardBasedVideoAdZMSGHandlerDelegate(
        self->selfAs<ZADRewardBasedVideoAdZMSGHandlerDelegate>());
    slot_->setAdResponseDelegate(self->selfAs<ZADSlotAdResponseDelegate>());
    slot_->setPlacement(self);
    slot_->setAdUnitID(adUnitID_);
    if (eventLines_) {
        slot_->setEventLines(*eventLines_);
    }
    // One view controller per slot; it is reset after a presentation and again on dismissal.
    viewController_ = ZADInterstitialViewController::initWithSlotAdView(slot_, adView);
}

void ZADInterstitial::setEventLines(ZADSlotEventLines lines) {
    eventLines_ = std::move(lines);
    if (slot_) {
        slot_->setEventLines(*eventLines_);
    }
}

// Takes over a pooled slot and its view in place of a new one, re-pointing the same delegates
// createSlot sets. The entry's stored result is then replayed at once, with error checked before
// loaded, so an entry that has both reports only the failure. An entry still loading reports
// nothing here; it reaches this interstitial's callbacks when the slot finishes, because the
// delegates now point here.
void ZADInterstitial::loadSlotFromCacheEntry(ZADInterstitialCacheEntry& entry) {
    slot_ = entry.slot();
    adView_ = entry.adView();
    const auto self = this->self<ZADInterstitial>();
    slot_->setAdEventDelegate(self->selfAs<ZADSlotAdEventDelegate>());
    slot_->setAdLoadDelegate(self->selfAs<ZADSlotAdLoadDelegate>());
    slot_->setAdResponseDelegate(self->selfAs<ZADSlotAdResponseDelegate>());
    slot_->setSlotDelegate(self->selfAs<ZADSlotDelegate>());
    // As on a slot of its own: the page's rewards are this interstitial's to tell.
    adView()->setRewardBasedVideoAdZMSGHandlerDelegate(
        self->selfAs<ZADRewardBasedVideoAdZMSGHandlerDelegate>());
    slot_->setPlacement(self);
    if (eventLines_) {
        slot_->setEventLines(*eventLines_);
    }
    // The pool lets the entry go: a waterfall still running asks its next connector here.
    if (auto ad = slot_->ad(); ad && ad->mediationDelegate()) {
        ad->setMediationDelegate(self->selfAs<ZADAdMediationDelegate>());
    }
    entry.slotDidMoveToPlacement();
    viewController_ = ZADInterstitialViewController::initWithSlotAdView(slot_, adView());
    ZADLogger::sharedInstance()->logPublicMessage("Interstitial taken from the cache.");
    if (entry.error()) {
        slotDidFailToLoadAdContentWithError(*slot_, entry.error());
    } else if (entry.loaded()) {
        slotFinishedLoadingAdContent(*slot_);
    }
}

// The request is copied now, on the caller's thread, so changes the caller makes afterwards never
// reach the load; a null request stays null. The block holds the interstitial weakly, so one
// released before the main queue runs it loads nothing.
void ZADInterstitial::loadRequest(const std::shared_ptr<ZADRequest>& request) {
    auto copy = request ? request->copy() : nullptr;
    dispatch_async(dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADInterstitial>(), [copy](ZADInterstitial& self) {
                       // The pool is tried only while there is no slot. Once a slot exists, every
                       // load goes through that slot's loadRequest, including loads after
                       // presentation, which slotShouldLoadRequestError refuses.
                       if (!self.slot_ && self.loadSlotFromPool(copy)) {
                           return;
                       }
                       if (!self.slot_) {
                           self.createSlot();
                       }
                       self.slot_->loadRequest(copy);
                   }));
}

// Returns false when the pool is disabled or holds no entry for this request and ad unit, leaving
// the caller to create a slot.
bool ZADInterstitial::loadSlotFromPool(const std::shared_ptr<ZADRequest>& request) {
    if (!ZADInterstitialCache::enabled()) {
        return false;
    }
    auto entry =
        ZADInterstitialCache::sharedInstance()->cacheEntryForRequestAdUnitID(request, adUnitID_);
    if (entry) {
        loadSlotFromCacheEntry(*entry);
    }
    return entry != nullptr;
}

// Ready only when a slot holds a valid ad; a pooled slot that is still loading is not ready.
bool ZADInterstitial::isReady() const {
    return slot_ && slot_->state() == ZADSlotControl::ValidAd;
}

void ZADInterstitial::cancel() {
    if (slot_) {
        slot_->cancelPendingAndFutureActions();
    }
}

// Either orientation passes. With an ad of 320x480, a window of 480x320 and a threshold of 1, the
// first pair fails (|480-320| = 160), but the swapped pair gives 0 and 0, both under 1. The
// comparison is strict, so a threshold of 0 or less never fits.
bool ZADInterstitial::canFitAdSizeInWindowSizeWithThreshold(CGSize ad, CGSize window,
                                                            double threshold) {
    const auto fits = [threshold](double a, double b) { return std::fabs(a - b) < threshold; };
    return (fits(window.width, ad.width) && fits(window.height, ad.height)) ||
           (fits(window.height, ad.width) && fits(window.width, ad.height));
}

// With split screen on, or when the view controller does not keep only to the application's
// orientations, any mask passes, even 0. Otherwise the ad needs at least one orientation bit in
// common with the main window's supported set.
bool ZADInterstitial::adOrientationsAreSupported(uint64_t orientations) {
    if (ZADIsSplitScreenEnabled() || !ZADViewControllerOnlySupportsApplicationOrientation()) {
        return true;
    }
    return (orientations &
            ZADApplication::sharedInstance()->mainWindowSupportedInterfaceOrientations()) != 0;
}

// The orientation check applies to any ad, and no slot or no ad passes it. The size check applies
// only in split screen, to an ad that is not mediating, whose width and height are both at least
// 0.01. With no main window the window size is zero, so such an ad fits only if both its sides are
// under the threshold.
bool ZADInterstitial::canPresentFullScreen() const {
    auto ad = slot_ ? slot_->ad() : nullptr;
    if (ad && !adOrientationsAreSupported(ad->supportedOrientations())) {
        logPublicMessage("Ad cannot be presented. Application does not support the ad's "
                         "orientation.");
        return false;
    }
    if (!ZADIsSplitScreenEnabled() || !ad || slot_->isMediating()) {
        return true;
    }
    const CGSize adSize = ad->size();
    if (adSize.width < 0.01 || adSize.height < 0.01) {
        return true;
    }
    auto window = ZADApplication::sharedInstance()->mainWindow();
    const CGSize windowSize = window ? CGRectStandardize(window->frame()).size : CGSizeZero;
    if (!canFitAdSizeInWindowSizeWithThreshold(adSize, windowSize, ad->croppedContentThreshold())) {
        logPublicMessage("The interstitial size differs from the current window size.");
        return false;
    }
    return true;
}

void ZADInterstitial::presentFromRootViewController(const std::shared_ptr<UIViewController>& root) {
    // Built on every call, before any check, so slotShouldLoadRequestError has it ready for loads
    // after presentation; it carries the slot's loading request as it stood at this call.
    alreadyUsedError_ = ZADRequestError::errorWithCodeRequest(
        ZADRequestError::InterstitialAlreadyUsed, slot_ ? slot_->loadingRequest() : nullptr);
    if (hasBeenUsed_) {
        logPublicMessage(alreadyUsedError_->localizedDescription());
        return;
    }
    if (!isReady()) {
        logPublicMessage(kNotReadyMessage);
        return;
    }
    // A refused fit leaves hasBeenUsed_ unset: the application hears the failure and may call
    // again.
    if (!canPresentFullScreen()) {
        adPresentationDidFail();
        return;
    }
    // The moment the ad page measures its own showing against.
    ZADCSI::sharedInstance()->recordTimestampForLabel("native:view_show");
    // A mediated ad bypasses the view controller. Any interstitial held from an earlier mediated
    // presentation is let go, and this one is held until its network tells a dismissal or a
    // failure to present.
    if (slot_->isMediating()) {
        releaseMediatedInterstitialOnScreen();
        mediatedInterstitialOnScreen() = self<ZADInterstitial>();
        slot_->presentMediatedInterstitialFromRootViewController(root);
        hasBeenUsed_ = true;
        return;
    }
    // Copied out because viewController_ is reset below, after the presentation call.
    auto controller = viewController_;
    adView()->setDelegate({});
    controller->setSlotControl(slot_);
    auto ad = slot_->ad();
    const auto adMask = static_cast<unsigned>(ad ? ad->supportedOrientations() : 0);
    // The controller's own mask is kept when it is non-zero and the ad's mask is 0 or 30, or the
    // controller overrides a locked orientation. A controller mask of 0 always takes the ad's
    // mask, even when that mask is also 0.
    unsigned mask = controller->adOrientations();
    if (mask == 0) {
        mask = adMask;
    } else if (adMask != 0 && adMask != 30 &&
               !controller->adOrientationsOverridesLockedOrientation()) {
        mask = adMask;
    }
    controller->setAdOrientations(mask);
    // The impression is recorded before the screen is asked for, so it stands even if presentation
    // fails.
    slot_->tracking()->didMakeAdImpression();
    // Holds the interstitial through the presentation call and the rest of this method, so it
    // outlives any outside reference released during them.
    auto keepAlive = self<ZADInterstitial>();
    // While this flag is set, screen events the slot sends are queued by tellScreenEvent instead
    // of being told.
    attemptingPresentation_ = true;
    const bool presented = controller->presentFromViewControllerCompletion(root, nullptr);
    attemptingPresentation_ = false;
    // The queue is moved out and then cleared, since a moved-from vector's contents are
    // unspecified. On failure the held events are simply dropped and only the failure is told; the
    // interstitial counts as used either way.
    auto held = std::move(heldScreenEvents_);
    heldScreenEvents_.clear();
    viewController_.reset();
    hasBeenUsed_ = true;
    if (!presented) {
        adPresentationDidFail();
        return;
    }
    onScreen_ = true;
    for (auto& call : held) {
        tellDelegate(std::move(call));
    }
}

// Told on the main queue's next turn, never inside the presenting call, and not at all if the
// interstitial is gone by then.
void ZADInterstitial::adPresentationDidFail() {
    dispatch_async(dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADInterstitial>(), [](ZADInterstitial& self) {
                       if (auto delegate = self.delegate()) {
                           delegate->interstitialDidFailToPresentScreen(self);
                       }
                   }));
}

// The slot's questions.

std::optional<long> ZADInterstitial::requestedAdType() {
    return ZADSDKCoreControllerDelegate::kInterstitialAd;
}

std::optional<bool> ZADInterstitial::slotShouldLoadRequestError(ZADSlotControl&,
                                                                const std::shared_ptr<ZADRequest>&,
                                                                std::shared_ptr<NSError>& error) {
    // Before any presentation every load is allowed; afterwards the already-used error built at
    // presentation is handed back and logged.
    if (!hasBeenUsed_) {
        return true;
    }
    error = alreadyUsedError_;
    logPublicMessage(alreadyUsedError_->localizedDescription());
    return false;
}

std::optional<bool>
ZADInterstitial::slotShouldChangeAudioSessionCategoryTo(ZADSlotControl&,
                                                        const std::string& category) {
    DCHECK_ON_MAIN_THREAD();
    auto delegate = this->delegate();
    // With no delegate, or a delegate that gives no answer, the change is allowed.
    return delegate ? delegate->adShouldChangeAudioSessionToCategory(*this, category).value_or(true)
                    : true;
}

bool ZADInterstitial::slotShouldProcessAdResponseError(ZADSlotControl& slot,
                                                       const std::shared_ptr<ZADAd>& ad,
                                                       std::shared_ptr<NSError>& error) {
    // An ad whose orientations the application cannot take is turned into an invalid-response
    // error as its response is processed.
    if (ad && !adOrientationsAreSupported(ad->supportedOrientations())) {
        error = ZADRequestError::errorWithCodeRequest(ZADRequestError::ReceivedInvalidResponse,
                                                      slot.loadingRequest());
        return false;
    }
    return true;
}

bool ZADInterstitial::slotShouldProcessMediatedAdResponseError(ZADSlotControl&,
                                                               const std::shared_ptr<ZADAd>& ad,
                                                               std::shared_ptr<NSError>&) {
    // Each mediated answer sends its mediation callbacks to this interstitial, and processing
    // always goes on.
    if (ad) {
        ad->setMediationDelegate(selfAs<ZADAdMediationDelegate>());
    }
    return true;
}

std::string ZADInterstitial::connectorClassForAd(const ZADAd&) {
    return "ZADMAdNetworkConnectorInterstitial";
}

std::optional<PlistValue::Dictionary>
ZADInterstitial::coordinatesOfContentInScreen(UIScreen& screen) {
    return ZADViewUtilities::positionOfViewInScreen(adView().get(), screen);
}

// The slot's events.

void ZADInterstitial::tellDelegate(
    std::function<void(ZADInterstitialDelegate&, ZADInterstitial&)> call) {
    // The interstitial is captured strongly, so it lives until the call runs. The delegate is
    // looked up only when the call runs, so one set or cleared in the meantime is the one used.
    ZADRunOnMainThread([interstitial = self<ZADInterstitial>(), call = std::move(call)] {
        if (auto delegate = interstitial->delegate()) {
            call(*delegate, *interstitial);
        }
    });
}

void ZADInterstitial::tellScreenEvent(
    std::function<void(ZADInterstitialDelegate&, ZADInterstitial&)> call) {
    // Only screen events take this path; load, click and leave-application events are never held.
    if (attemptingPresentation_) {
        heldScreenEvents_.push_back(std::move(call));
    } else {
        tellDelegate(std::move(call));
    }
}

void ZADInterstitial::slotDidReceiveAdClick(ZADSlotControl&) {
    // Told directly, without the main-thread hop and strong hold that tellDelegate adds.
    if (auto delegate = this->delegate()) {
        delegate->interstitialDidReceiveAdClick(*this);
    }
}

void ZADInterstitial::slotFinishedLoadingAdContent(ZADSlotControl&) {
    tellDelegate([](ZADInterstitialDelegate& delegate, ZADInterstitial& self) {
        delegate.interstitialDidReceiveAd(self);
    });
}

void ZADInterstitial::slotDidFailToLoadAdContentWithError(ZADSlotControl&,
                                                          const std::shared_ptr<NSError>& error) {
    tellDelegate([error](ZADInterstitialDelegate& delegate, ZADInterstitial& self) {
        delegate.interstitialDidFailToReceiveAdWithError(self, error);
    });
}

void ZADInterstitial::slotWillPresentScreen(ZADSlotControl&) {
    tellScreenEvent([](ZADInterstitialDelegate& delegate, ZADInterstitial& self) {
        delegate.interstitialWillPresentScreen(self);
    });
}

// A mediated network's screen that could not be shown: the application hears the failure,
// and nothing keeps the interstitial for a dismissal that never comes.
void ZADInterstitial::slotDidFailToPresentScreen(ZADSlotControl&) {
    // Only the interstitial that is being held releases the holder; a failure from another one
    // leaves it in place.
    if (mediatedInterstitialOnScreen().get() == this) {
        releaseMediatedInterstitialOnScreen();
    }
    adPresentationDidFail();
}

void ZADInterstitial::slotWillDismissScreen(ZADSlotControl&) {
    tellScreenEvent([](ZADInterstitialDelegate& delegate, ZADInterstitial& self) {
        delegate.interstitialWillDismissScreen(self);
    });
}

void ZADInterstitial::slotDidDismissScreen(ZADSlotControl&) {
    // Cleared first, so any reward the page sends from here on is dropped.
    onScreen_ = false;
    // Active-view reporting is finished and the slot invalidated with the interstitial held
    // strongly. slot_ stays set, so later loads still reach that slot's loadRequest.
    ZADRunOnMainThread([interstitial = self<ZADInterstitial>()] {
        if (interstitial->slot_) {
            interstitial->slot_->activeView()->finishActiveViewReporting();
            interstitial->slot_->invalidate();
        }
        interstitial->viewController_.reset();
    });
    // Goes through tellScreenEvent, so a dismissal sent during the presentation call waits with
    // the other screen events.
    tellScreenEvent([](ZADInterstitialDelegate& delegate, ZADInterstitial& self) {
        delegate.interstitialDidDismissScreen(self);
    });
    // Checked after the dismissal has been passed on for the delegate; the holder's reference is
    // let go on the main queue's next turn.
    if (mediatedInterstitialOnScreen().get() == this) {
        releaseMediatedInterstitialOnScreen();
    }
}

void ZADInterstitial::slotWillLeaveApplication(ZADSlotControl&) {
    tellDelegate([](ZADInterstitialDelegate& delegate, ZADInterstitial& self) {
        delegate.interstitialWillLeaveApplication(self);
    });
}

// The page's rewarded-video messages, told at once to a delegate that takes them.

void ZADInterstitial::rewardBasedVideoAdZMSGHandlerDidReceiveStartVideoNotification(
    ZADRewardBasedVideoAdZMSGHandler&) {
    // Holds the interstitial while the delegate runs, so the delegate may let go of it during the
    // call.
    auto keep = self<ZADInterstitial>();
    if (auto delegate = std::dynamic_pointer_cast<ZADInterstitialRewardBasedVideoAdDelegate>(
            this->delegate())) {
        delegate->interstitialDidStartPlayingRewardBasedVideoAd(*this);
    }
}

void ZADInterstitial::rewardBasedVideoAdZMSGHandlerDidReceiveRewardNotificationWithRewardItem(
    ZADRewardBasedVideoAdZMSGHandler&, const std::shared_ptr<ZADAdReward>& reward) {
    // The checks short-circuit in order, so a null reward, or one sent while not on screen, does
    // not use up the single grant. Only the first call that passes both checks sets
    // rewardGranted_, and nothing resets it.
    if (!reward || !onScreen_ || std::exchange(rewardGranted_, true)) {
        return; // a reward is earned by watching, once
    }
    auto keep = self<ZADInterstitial>();
    if (auto delegate = std::dynamic_pointer_cast<ZADInterstitialRewardBasedVideoAdDelegate>(
            this->delegate())) {
        delegate->interstitialDidRewardUserWithReward(*this, reward);
    }
}
