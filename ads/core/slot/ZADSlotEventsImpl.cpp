#include "ads/core/slot/ZADSlotEventsImpl.h"

#include "ads/core/ZADSlot+InAppPurchase.h"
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
#include "platform/foundation/NSNotificationCenter.h"

// The load and its ad.

ZADSlotAdViewEvents::State ZADSlotEventsImpl::state() const {
    return context_.loadState.state();
}

bool ZADSlotEventsImpl::isInterstitial() const {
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
    return context_.placement.lock();
}

const std::shared_ptr<ZADSlotAdView>& ZADSlotEventsImpl::adView() const {
    return context_.adView;
}

const std::shared_ptr<ZADSlotWebViewDelegate>& ZADSlotEventsImpl::adViewDelegate() const {
    return context_.adViewDelegate;
}

std::shared_ptr<NSObject> ZADSlotEventsImpl::notificationObject() const {
    return context_.notificationObject.lock();
}

const std::shared_ptr<ZADSlotStatistics>& ZADSlotEventsImpl::slotStats() const {
    return context_.slotStats;
}

CGSize ZADSlotEventsImpl::newAdSize() const {
    return context_.newAdSize;
}

void ZADSlotEventsImpl::setNewAdSize(CGSize size) {
    context_.newAdSize = size;
}

// How the ad's page or the mediation answer ends the load.

void ZADSlotEventsImpl::finishedLoadingAdResponse(const std::shared_ptr<ZADAd>& ad) {
    road_.finishedLoadingAdResponse(ad);
}

void ZADSlotEventsImpl::setViewForAdUsingView(const std::shared_ptr<UIView>& view) {
    road_.setViewForAdUsingView(view);
}

void ZADSlotEventsImpl::willLoadAdHTMLInWebView() {
    road_.willLoadAdHTMLInWebView();
}

void ZADSlotEventsImpl::didReceiveValidAd() {
    road_.didReceiveValidAd();
}

void ZADSlotEventsImpl::didLoadAdHTMLInWebView() {
    road_.didLoadAdHTMLInWebView();
}

void ZADSlotEventsImpl::adFinishedLoadingContent() {
    road_.adFinishedLoadingContent();
}

void ZADSlotEventsImpl::didFailToReceiveAdWithErrorShouldCancelPendingActions(
    const std::shared_ptr<NSError>& error, bool cancelPendingActions) {
    road_.didFailToReceiveAdWithErrorShouldCancelPendingActions(error, cancelPendingActions);
}

void ZADSlotEventsImpl::mediatedAdNetworkRefreshDidFailWithError(
    const std::shared_ptr<NSError>& error) {
    context_.hasAutoRefreshed = true;
    road_.adFailedToReceiveContentWithError(error);
}

void ZADSlotEventsImpl::setReloadInterval(double seconds) {
    context_.reloadTimer->setInterval(seconds);
}

void ZADSlotEventsImpl::setReloadable(bool reloadable) {
    context_.reloadTimer->setReloadable(reloadable);
}

void ZADSlotEventsImpl::scheduleAdReloadTimer() {
    road_.scheduleAdReloadTimer();
}

void ZADSlotEventsImpl::deactivateReloadTimer() {
    context_.reloadTimer->stop();
}

void ZADSlotEventsImpl::updateContentSize(const CGSize& size) {
    ZADSlotOwnerSize::contentSizeDidChange(context_, size);
}

// Impressions and clicks.

void ZADSlotEventsImpl::didMakeAdImpression() {
    context_.tracking->didMakeAdImpression();
}

void ZADSlotEventsImpl::pingClickURLs() {
    context_.tracking->pingClickURLs();
}

void ZADSlotEventsImpl::adWasClicked() {
    context_.tracking->adWasClicked();
}

void ZADSlotEventsImpl::willLeaveAppDueToClick() {
    context_.tracking->willLeaveAppDueToClick();
}

void ZADSlotEventsImpl::adWillLeaveApplication() {
    context_.tracking->adWillLeaveApplication();
}

std::shared_ptr<NSURL>
ZADSlotEventsImpl::gestureClickURLWithURL(const std::shared_ptr<NSURL>& URL) {
    return context_.tracking->gestureClickURLWithURL(URL);
}

void ZADSlotEventsImpl::didReceiveInAppPurchase(const std::shared_ptr<ZADInAppPurchase>& purchase) {
    ZADSlotInAppPurchase::didReceiveInAppPurchase(context_.slotDelegate.lock(), purchase);
}

const std::shared_ptr<ZADAdPurchases>& ZADSlotEventsImpl::adPurchases() const {
    return context_.adPurchases;
}

void ZADSlotEventsImpl::didReceiveAppEventWithInfo(const std::string& name,
                                                   const std::optional<std::string>& info) {
    auto slot = context_.slot.lock();
    if (auto delegate = context_.slotDelegate.lock(); delegate && slot) {
        delegate->slotDidReceiveAppEventWithInfo(*slot, name, info);
    }
}

// The ad's screens.

void ZADSlotEventsImpl::adWillPresentScreen() {
    context_.tracking->adWillPresentScreen();
}

void ZADSlotEventsImpl::adWillDismissScreen() {
    context_.tracking->adWillDismissScreen();
}

void ZADSlotEventsImpl::adDidDismissScreen() {
    context_.tracking->adDidDismissScreen();
}

const std::shared_ptr<ZADIntermission>& ZADSlotEventsImpl::intermission() const {
    return context_.intermission;
}

void ZADSlotEventsImpl::setIntermission(std::shared_ptr<ZADIntermission> intermission) {
    context_.intermission = std::move(intermission);
}

void ZADSlotEventsImpl::setIntermissionUnderWay(bool underWay) {
    context_.intermissionUnderWay = underWay;
}

bool ZADSlotEventsImpl::mayPlayVideo() {
    return ZADSlotPauses::mayPlayVideo(context_);
}

bool ZADSlotEventsImpl::shouldChangeAudioSessionCategoryTo(const std::string& category) {
    auto delegate = context_.slotDelegate.lock();
    auto slot = context_.slot.lock();
    return !delegate || !slot ||
           delegate->slotShouldChangeAudioSessionCategoryTo(*slot, category).value_or(true);
}

std::shared_ptr<UIViewController> ZADSlotEventsImpl::rootViewController() const {
    auto delegate = context_.slotDelegate.lock();
    return delegate ? delegate->rootViewController() : nullptr;
}

// Where the ad is seen.

void ZADSlotEventsImpl::bannerDidMoveToWindow(const std::shared_ptr<UIWindow>& window) {
    context_.activeView->bannerDidMoveToWindow(window);
    if (!window) {
        NSNotificationCenter::defaultCenter()->postNotificationNameObject(
            ZADSlotDidLeaveWindowNotification, notificationObject());
    }
}

void ZADSlotEventsImpl::interstitialViewWillAppear() {
    context_.activeView->interstitialViewWillAppear();
}

void ZADSlotEventsImpl::interstitialViewWillDisappear() {
    context_.activeView->interstitialViewWillDisappear();
}

// MRAID.

bool ZADSlotEventsImpl::isMRAIDEnabled() const {
    return context_.MRAIDBridge->isMRAIDEnabled();
}

bool ZADSlotEventsImpl::monitoredViewVisible() const {
    return context_.MRAIDBridge->monitoredViewVisible();
}

void ZADSlotEventsImpl::notifyOrientationToMRAIDCreative() {
    context_.MRAIDBridge->notifyOrientationToMRAIDCreative();
}

void ZADSlotEventsImpl::MRAIDAdDidLoad() {
    context_.MRAIDBridge->MRAIDAdDidLoad();
}

void ZADSlotEventsImpl::adViewDidMoveToWindow() {
    context_.MRAIDBridge->adViewDidMoveToWindow();
}

// The swipe.

void ZADSlotEventsImpl::enableSwipeToViewController() {
    if (context_.swipeToViewController) {
        context_.swipeToViewController->enableSwipeToViewController();
    }
}

void ZADSlotEventsImpl::disableSwipeToViewController() {
    if (context_.swipeToViewController) {
        context_.swipeToViewController->disableSwipeToViewController();
    }
}

std::shared_ptr<UIView> ZADSlotEventsImpl::swipeToViewControllerView() const {
    auto delegate = context_.slotDelegate.lock();
    return delegate ? delegate->swipeToViewControllerView() : nullptr;
}
