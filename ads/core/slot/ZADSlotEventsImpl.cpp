/*
 * Carries render's word to the slot over the shared context. Reads of the load and ad come
 * straight from the context, and what ends or continues a load is handed to the answer road.
 * Impressions, clicks, sightings, MRAID and reloading go to the context's pieces: tracking, active
 * view, MRAID bridge and reload timer. Calls out to the slot delegate lock both the delegate and
 * the slot first, and skip or fall back to a default when either has gone. Changes to the context
 * are made on the main thread, as the checks assert.
 */
#include "ads/core/slot/ZADSlotEventsImpl.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADEndedCreatives.h"
#include "ads/core/ZADSlot+InAppPurchase.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/ZADSlotSwipeToViewController.h"
#include "ads/core/slot/ZADSlotActiveView.h"
#include "ads/core/slot/ZADSlotAnswerRoad.h"
#include "ads/core/slot/ZADSlotContext.h"
#include "ads/core/slot/ZADSlotMRAIDBridge.h"
#include "ads/core/slot/ZADSlotOwnerSize.h"
#include "ads/core/slot/ZADSlotPauses.h"
#include "ads/core/slot/ZADSlotReloadTimer.h"
#include "ads/core/slot/ZADSlotTracking.h"
#include "platform/base/Check.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIView.h"

// The load and its ad.

ZADSlotAdViewEvents::State ZADSlotEventsImpl::state() const {
    return context_.loadState.state();
}

bool ZADSlotEventsImpl::isInterstitial() const {
    // A slot with no ad type yet is taken as no interstitial.
    return context_.adType && context_.adType->isInterstitial();
}

const std::shared_ptr<ZADAdType>& ZADSlotEventsImpl::adType() const {
    return context_.adType;
}

const std::string& ZADSlotEventsImpl::adUnitID() const {
    return context_.adUnitID;
}

const std::shared_ptr<ZADRequest>& ZADSlotEventsImpl::loadingRequest() const {
    return context_.loadingRequest;
}

const std::shared_ptr<ZADAd>& ZADSlotEventsImpl::loadingAd() const {
    return context_.loadingAd;
}

const std::shared_ptr<ZADAd>& ZADSlotEventsImpl::ad() const {
    return context_.ad;
}

uint64_t ZADSlotEventsImpl::timeLastLoaded() const {
    return context_.timeLastLoaded;
}

std::shared_ptr<NSObject> ZADSlotEventsImpl::placement() const {
    // The placement is held weakly, so this is null once the owner has let it go.
    return context_.placement.lock();
}

const std::shared_ptr<ZADSlotAdView>& ZADSlotEventsImpl::adView() const {
    return context_.adView;
}

const std::shared_ptr<ZADSlotWebViewDelegate>& ZADSlotEventsImpl::adViewDelegate() const {
    return context_.adViewDelegate;
}

std::shared_ptr<NSObject> ZADSlotEventsImpl::notificationObject() const {
    // Null once the slot's notification object is gone.
    return context_.notificationObject.lock();
}

const std::shared_ptr<ZADSlotStatistics>& ZADSlotEventsImpl::slotStats() const {
    return context_.slotStats;
}

CGSize ZADSlotEventsImpl::newAdSize() const {
    return context_.newAdSize;
}

void ZADSlotEventsImpl::setNewAdSize(CGSize size) {
    DCHECK_ON_MAIN_THREAD();
    // Zero means no announced size; it is kept until the owner is asked to take it when the ad's
    // view is handed over.
    context_.newAdSize = size;
}

// How the ad's page or the mediation answer ends the load.

void ZADSlotEventsImpl::finishedLoadingAdResponse(const std::shared_ptr<ZADAd>& ad) {
    DCHECK_ON_MAIN_THREAD();
    // The load's own steps live in the answer road; here render's word is only passed on, as in
    // the calls that follow.
    road_.finishedLoadingAdResponse(ad);
}

void ZADSlotEventsImpl::setViewForAdUsingView(const std::shared_ptr<UIView>& view) {
    DCHECK_ON_MAIN_THREAD();
    road_.setViewForAdUsingView(view);
}

void ZADSlotEventsImpl::willLoadAdHTMLInWebView() {
    DCHECK_ON_MAIN_THREAD();
    road_.willLoadAdHTMLInWebView();
}

void ZADSlotEventsImpl::didReceiveValidAd() {
    DCHECK_ON_MAIN_THREAD();
    road_.didReceiveValidAd();
}

void ZADSlotEventsImpl::didLoadAdHTMLInWebView() {
    DCHECK_ON_MAIN_THREAD();
    road_.didLoadAdHTMLInWebView();
}

void ZADSlotEventsImpl::adFinishedLoadingContent() {
    DCHECK_ON_MAIN_THREAD();
    road_.adFinishedLoadingContent();
}

void ZADSlotEventsImpl::didFailToReceiveAdWithErrorShouldCancelPendingActions(
    const std::shared_ptr<NSError>& error, bool cancelPendingActions) {
    DCHECK_ON_MAIN_THREAD();
    road_.didFailToReceiveAdWithErrorShouldCancelPendingActions(error, cancelPendingActions);
}

void ZADSlotEventsImpl::adPageDidEnd(const std::shared_ptr<NSError>& error, bool pastABound) {
    DCHECK_ON_MAIN_THREAD();
    // Read once, before the failure below can move the state, so the page judged and the decision
    // to fail agree.
    const State state = context_.loadState.state();
    // The page of the load being rendered, else of the ad shown (a load may be under way
    // for the next one).
    const auto& ended = state == Rendering ? context_.loadingAd : context_.ad;
    // Only a page past a bound with text to name it is kept from being shown again in this launch,
    // filed under a source taken from the ad unit.
    if (pastABound && ended && !ended->adHTML().empty()) {
        ZADEndedCreatives::ofThisLaunch().add(ended->adHTML(),
                                              ZADEndedCreatives::sourceOf(context_.adUnitID));
    }
    // An empty view is no ad seen; the next page's finish shows it again.
    if (context_.adView) {
        // Hidden whatever the state, so a shown banner whose page ended shows no blank space.
        context_.adView->view()->setHidden(true);
    }
    // Only a page that is ending the load fails it; the shown ad's page ending while the next load
    // fetches leaves that load alone. Pending actions are not cancelled.
    if (state == Rendering || state == ValidAd) {
        road_.didFailToReceiveAdWithErrorShouldCancelPendingActions(error, false);
    }
}

void ZADSlotEventsImpl::mediatedAdNetworkAutoRefreshed() {
    DCHECK_ON_MAIN_THREAD();
    // The network reloaded its own ad, so the last load now reads as a reload.
    context_.hasAutoRefreshed = true;
}

void ZADSlotEventsImpl::mediatedAdNetworkRefreshDidFailWithError(
    const std::shared_ptr<NSError>& error) {
    // A failed network reload is still marked as a reload before the load delegate hears the
    // error; the load state is not touched here.
    mediatedAdNetworkAutoRefreshed();
    road_.adFailedToReceiveContentWithError(error);
}

void ZADSlotEventsImpl::setReloadInterval(double seconds) {
    DCHECK_ON_MAIN_THREAD();
    context_.reloadTimer->setInterval(seconds);
}

void ZADSlotEventsImpl::setReloadable(bool reloadable) {
    DCHECK_ON_MAIN_THREAD();
    context_.reloadTimer->setReloadable(reloadable);
}

void ZADSlotEventsImpl::scheduleAdReloadTimer() {
    DCHECK_ON_MAIN_THREAD();
    road_.scheduleAdReloadTimer();
}

void ZADSlotEventsImpl::deactivateReloadTimer() {
    DCHECK_ON_MAIN_THREAD();
    // Only stops the timer; reloadable is left as it is, so scheduleAdReloadTimer can run it
    // again.
    context_.reloadTimer->stop();
}

void ZADSlotEventsImpl::updateContentSize(const CGSize& size) {
    DCHECK_ON_MAIN_THREAD();
    // A fluid ad's owner hears the new size; any other ad takes its own announced size instead.
    ZADSlotOwnerSize::contentSizeDidChange(context_, size);
}

// Impressions and clicks.

void ZADSlotEventsImpl::didMakeAdImpression() {
    DCHECK_ON_MAIN_THREAD();
    // Impressions and clicks are tracking's; this piece keeps no count of its own.
    context_.tracking->didMakeAdImpression();
}

void ZADSlotEventsImpl::pingClickURLs() {
    DCHECK_ON_MAIN_THREAD();
    context_.tracking->pingClickURLs();
}

void ZADSlotEventsImpl::adWasClicked() {
    DCHECK_ON_MAIN_THREAD();
    context_.tracking->adWasClicked();
}

void ZADSlotEventsImpl::willLeaveAppDueToClick() {
    DCHECK_ON_MAIN_THREAD();
    context_.tracking->willLeaveAppDueToClick();
}

void ZADSlotEventsImpl::adWillLeaveApplication() {
    DCHECK_ON_MAIN_THREAD();
    context_.tracking->adWillLeaveApplication();
}

std::shared_ptr<NSURL>
ZADSlotEventsImpl::gestureClickURLWithURL(const std::shared_ptr<NSURL>& URL) {
    return context_.tracking->gestureClickURLWithURL(URL);
}

void ZADSlotEventsImpl::didReceiveInAppPurchase(const std::shared_ptr<ZADInAppPurchase>& purchase) {
    DCHECK_ON_MAIN_THREAD();
    // The delegate may be null here once the owner has gone; the purchase call gets it as it is.
    ZADSlotInAppPurchase::didReceiveInAppPurchase(context_.slotDelegate.lock(), purchase);
}

const std::shared_ptr<ZADAdPurchases>& ZADSlotEventsImpl::adPurchases() const {
    return context_.adPurchases;
}

const std::shared_ptr<ZADAdPrompts>& ZADSlotEventsImpl::adPrompts() const {
    return context_.adPrompts;
}

void ZADSlotEventsImpl::didReceiveAppEventWithInfo(const std::string& name,
                                                   const std::optional<std::string>& info) {
    DCHECK_ON_MAIN_THREAD();
    auto slot = context_.slot.lock();
    // Both must still live: the event is dropped if the owner or the slot has gone.
    if (auto delegate = context_.slotDelegate.lock(); delegate && slot) {
        delegate->slotDidReceiveAppEventWithInfo(*slot, name, info);
    }
}

// The ad's screens.

void ZADSlotEventsImpl::adWillPresentScreen() {
    DCHECK_ON_MAIN_THREAD();
    context_.tracking->adWillPresentScreen();
}

void ZADSlotEventsImpl::adDidFailToPresentScreen() {
    DCHECK_ON_MAIN_THREAD();
    context_.tracking->adDidFailToPresentScreen();
}

void ZADSlotEventsImpl::adWillDismissScreen() {
    DCHECK_ON_MAIN_THREAD();
    context_.tracking->adWillDismissScreen();
}

void ZADSlotEventsImpl::adDidDismissScreen() {
    DCHECK_ON_MAIN_THREAD();
    context_.tracking->adDidDismissScreen();
}

const std::shared_ptr<ZADIntermission>& ZADSlotEventsImpl::intermission() const {
    return context_.intermission;
}

void ZADSlotEventsImpl::setIntermission(std::shared_ptr<ZADIntermission> intermission) {
    DCHECK_ON_MAIN_THREAD();
    context_.intermission = std::move(intermission);
}

void ZADSlotEventsImpl::setIntermissionUnderWay(bool underWay) {
    DCHECK_ON_MAIN_THREAD();
    context_.intermissionUnderWay = underWay;
    // Only the end of the intermission tells the active view the ad's screens have gone, so the ad
    // is measured again; its begin changes nothing there.
    if (!underWay) {
        context_.activeView->adScreensDidGo();
    }
}

bool ZADSlotEventsImpl::mayPlayVideo() {
    DCHECK_ON_MAIN_THREAD();
    // Decided over the whole context: a full-screen presentation other than this ad's own holds
    // the video back.
    return ZADSlotPauses::mayPlayVideo(context_);
}

bool ZADSlotEventsImpl::shouldChangeAudioSessionCategoryTo(const std::string& category) {
    auto delegate = context_.slotDelegate.lock();
    auto slot = context_.slot.lock();
    // The ad may change the category unless the delegate answers no: without a delegate, a slot or
    // an answer, it may.
    return !delegate || !slot ||
           delegate->slotShouldChangeAudioSessionCategoryTo(*slot, category).value_or(true);
}

std::shared_ptr<UIViewController> ZADSlotEventsImpl::rootViewController() const {
    auto delegate = context_.slotDelegate.lock();
    // Null without a slot delegate.
    return delegate ? delegate->rootViewController() : nullptr;
}

// Where the ad is seen.

void ZADSlotEventsImpl::bannerDidMoveToWindow(const std::shared_ptr<UIWindow>& window) {
    DCHECK_ON_MAIN_THREAD();
    context_.activeView->bannerDidMoveToWindow(window);
    // A null window is the banner leaving its window; the notification carries the slot's
    // notification object, null once that has gone.
    if (!window) {
        NSNotificationCenter::defaultCenter()->postNotificationNameObject(
            ZADSlotDidLeaveWindowNotification, notificationObject());
    }
}

void ZADSlotEventsImpl::interstitialViewWillAppear() {
    DCHECK_ON_MAIN_THREAD();
    context_.activeView->interstitialViewWillAppear();
}

void ZADSlotEventsImpl::interstitialViewWillDisappear() {
    DCHECK_ON_MAIN_THREAD();
    context_.activeView->interstitialViewWillDisappear();
}

void ZADSlotEventsImpl::interstitialViewWillDisappearGivingBackAdView() {
    DCHECK_ON_MAIN_THREAD();
    context_.activeView->interstitialViewWillDisappearGivingBackAdView();
}

void ZADSlotEventsImpl::interstitialViewDidDisappear() {
    DCHECK_ON_MAIN_THREAD();
    context_.activeView->interstitialViewDidDisappear();
}

// MRAID.

bool ZADSlotEventsImpl::isMRAIDEnabled() const {
    return context_.MRAIDBridge->isMRAIDEnabled();
}

bool ZADSlotEventsImpl::monitoredViewVisible() const {
    return context_.MRAIDBridge->monitoredViewVisible();
}

void ZADSlotEventsImpl::notifyOrientationToMRAIDCreative() {
    DCHECK_ON_MAIN_THREAD();
    context_.MRAIDBridge->notifyOrientationToMRAIDCreative();
}

void ZADSlotEventsImpl::MRAIDAdDidLoad() {
    DCHECK_ON_MAIN_THREAD();
    context_.MRAIDBridge->MRAIDAdDidLoad();
}

void ZADSlotEventsImpl::adViewDidMoveToWindow() {
    DCHECK_ON_MAIN_THREAD();
    context_.MRAIDBridge->adViewDidMoveToWindow();
}

// The swipe.

void ZADSlotEventsImpl::enableSwipeToViewController() {
    DCHECK_ON_MAIN_THREAD();
    // The owner's presenter may be missing; the swipe then stays off.
    if (context_.swipeToViewController) {
        context_.swipeToViewController->enableSwipeToViewController();
    }
}

void ZADSlotEventsImpl::disableSwipeToViewController() {
    DCHECK_ON_MAIN_THREAD();
    if (context_.swipeToViewController) {
        context_.swipeToViewController->disableSwipeToViewController();
    }
}

std::shared_ptr<UIView> ZADSlotEventsImpl::swipeToViewControllerView() const {
    // The view carrying the gesture comes from the slot delegate; null without one.
    auto delegate = context_.slotDelegate.lock();
    return delegate ? delegate->swipeToViewControllerView() : nullptr;
}
