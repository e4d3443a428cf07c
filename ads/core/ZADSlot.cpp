/*
 * Drives one ad slot through a load. A request is checked and copied; then an ad ready in its
 * extras, or the core controller's ad URL answer, leads to a fetch. The fetched response is handed
 * by type to the HTML, mediation or custom-rendering answer objects. All steps share the slot's
 * context (ad view, reload timer, tracking, active view, MRAID bridge) and its load state, which
 * only setState moves. Callbacks first check the state or the current fetcher, so answers to a
 * load the slot has moved on from are dropped. Most entry points expect the main thread; the
 * destructor posts its main-thread work instead.
 */
#include "ads/core/ZADSlot.h"

#include "ads/base/ZADAbsoluteTime.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADMSlotDelegate.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSlot+InAppPurchase.h"
#include "ads/core/ZADSlotAdEventDelegate.h"
#include "ads/core/ZADSlotAdKeyDelegate.h"
#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/ZADSlotSwipeToViewController.h"
#include "ads/core/public/ZADCorrelator.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotActiveView.h"
#include "ads/core/slot/ZADSlotAdURLAnswer.h"
#include "ads/core/slot/ZADSlotLoadStatistics.h"
#include "ads/core/slot/ZADSlotMRAIDBridge.h"
#include "ads/core/slot/ZADSlotOwnerSize.h"
#include "ads/core/slot/ZADSlotPauses.h"
#include "ads/core/slot/ZADSlotReadyAd.h"
#include "ads/core/slot/ZADSlotReloadTimer.h"
#include "ads/core/slot/ZADSlotRequestInputs.h"
#include "ads/core/slot/ZADSlotRequestParameters.h"
#include "ads/core/slot/ZADSlotTestDeviceHint.h"
#include "ads/core/slot/ZADSlotTracking.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCSI.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADLocationService.h"
#include "ads/signals/ZADSlotStatistics.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/base/Check.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/WeakAction.h"

#include <cstdio>
#include <utility>

std::shared_ptr<ZADSlot> ZADSlot::initWithParts(const ZADSlotParts::Maker& makeParts) {
    // The engine's first slot starts its early activities (once per process).
    ZADRunOnMainThread([] { ZADApplication::sharedInstance()->runEarlyActivities(); });
    // setUp runs only after the object exists, because it hands self and weakSelf to the parts and
    // to the reload timer.
    auto slot = make<ZADSlot>();
    slot->setUp(makeParts);
    return slot;
}

void ZADSlot::setUp(const ZADSlotParts::Maker& makeParts) {
    ZADCSI::sharedInstance()->recordTimestampForLabel("native:view_create");
    context_->slotStats = ZADSlotStatistics::init();
    // The timer's action reaches the slot through a weak reference, so the timer does not keep the
    // slot alive.
    context_->reloadTimer = ZADSlotReloadTimer::initWithAction(
        weakCall(weakSelf<ZADSlot>(), [](ZADSlot& self) { self.reloadCurrentRequest(); }));
    auto parts = makeParts(self<ZADSlot>());
    context_->adView = std::move(parts.adView);
    context_->adViewDelegate = std::move(parts.webViewDelegate);
    context_->makeAdNetworkJavaScriptDelegate = std::move(parts.makeAdNetworkJavaScriptDelegate);
    // A second hold on the page delegate the parts gave; invalidate clears both.
    context_->ordinaryAdViewDelegate = context_->adViewDelegate;
    context_->slot = weakSelf<ZADSlot>();
    context_->notificationObject = weakSelf<NSObject>();
    // Tracking, active view, pauses and the MRAID bridge are built from the context, so they come
    // after the ad view, delegates and slot pointers are set.
    context_->tracking = ZADSlotTracking::initWithContext(context_);
    context_->activeView = ZADSlotActiveView::initWithContextAdView(context_, context_->adView);
    ZADSlotPauses::observeForContext(self<ZADSlot>(), context_);
    context_->MRAIDBridge = ZADSlotMRAIDBridge::initWithContext(context_);
    context_->swipeToViewController = std::move(parts.swipeToViewController);
    context_->mediationManager = std::move(parts.mediationManager);
}

ZADSlot::~ZADSlot() {
    // Runs on whatever thread drops the last hold, before anything is posted to the main thread.
    loadStatistics_.returnPendingAdStatistics();
    // The bridge may outlive the slot (a creative's event handler): the count goes now.
    if (context_->MRAIDBridge) {
        context_->MRAIDBridge->releaseInterception();
    }
    // The fetch is the main thread's, and the last hold on the slot may go on any thread:
    // it ends there (it answers a slot that has gone no more meanwhile).
    if (auto fetcher = std::exchange(adFetcher_, nullptr)) {
        ZADRunOnMainThread([fetcher] { fetcher->cancel(); });
    }
    context_->reloadTimer->stop();
    loadLatency_.reportRestLater();
    // A borrowed core page only knows this slot weakly; the owner finishes the reporting
    // before it lets the slot go.
    // The notification centre forgets an observer once it has gone. The networks' adapters
    // hear nothing more of this slot, and the ad view is let go as invalidate does; both
    // are the main thread's, like the fetch.
    ZADRunOnMainThread([manager = context_->mediationManager, adView = context_->adView] {
        // The block holds its own copies of the manager and the ad view, so both outlive the slot
        // until it runs; either may be null, for instance after invalidate took the ad view.
        if (manager) {
            manager->cancel();
        }
        if (adView) {
            adView->clearDelegate();
            adView->view()->removeFromSuperview();
        }
    });
}

std::shared_ptr<ZADSlotAdViewEvents> ZADSlot::adViewEvents() {
    // Aliasing shared pointer: it points at events_ but shares ownership of the whole slot, so the
    // events object cannot outlive it.
    return {self<ZADSlot>(), static_cast<ZADSlotAdViewEvents*>(&events_)};
}

std::shared_ptr<ZADSlotMediationEvents> ZADSlot::mediationEvents() {
    // Same aliasing as adViewEvents, seen through the mediation interface of events_.
    return {self<ZADSlot>(), static_cast<ZADSlotMediationEvents*>(&events_)};
}

// The load road.

void ZADSlot::loadRequest(const std::shared_ptr<ZADRequest>& request) {
    DCHECK_ON_MAIN_THREAD();
    // The slot's own copy: reading the extras may take "_useOnce" ones out of it, which must
    // not change the application's request.
    nextRequest_ = request ? request->copy() : nullptr;
    // A load that the application asks for is never counted as an auto-refresh.
    loadNextRequestWithAutoRefresh(false);
}

void ZADSlot::loadNextRequestWithAutoRefresh(bool autoRefresh) {
    DCHECK_ON_MAIN_THREAD();
    if (auto keyDelegate = adKeyDelegate()) {
        keyDelegate->cacheViewHierarchyInformationForSlot(*this);
    }
    if (auto locationService = ZADLocationService::sharedInstance()) {
        locationService->updateLocation();
    }
    ZADDevice::sharedInstance()->updateDynamicParameters();
    // Set before the checks, so a refused request still counts as tried; the reload timer and
    // setAdTypeAndReloadRequest read this flag.
    context_->hasAttemptedALoad = true;
    if (!shouldMakeRequest(nextRequest_)) {
        return;
    }
    // Whatever load was under way ends before the new one starts; shouldMakeRequest lets a load
    // run past one under way only when the delegate asked to preempt it.
    cancelLoad();
    loadLatency_.loadWillStart();
    setState(RequestingAdURL);
    setRequestID({}); // until the controller numbers this load's ask
    loadStatistics_.willRequestAdURL();
    // A null request becomes a default request; it stays in nextRequest_, so later reloads reuse
    // it.
    if (!nextRequest_) {
        nextRequest_ = ZADRequest::request();
    }
    context_->loadingRequest = nextRequest_;
    if (auto delegate = slotDelegate()) {
        delegate->slotWillLoadAdWithRequest(*this, context_->loadingRequest);
    }
    context_->hasAutoRefreshed = autoRefresh;
    ZADSlotTestDeviceHint::logOnceForRequest(*context_->loadingRequest);
    // Example of the log text: "load <unit> <type> (reload)" for an auto-refresh.
    if (context_->logsLoadStart()) {
        EventLog::record("ad", "load " + context_->adUnitID + " " + adTypeLogName() +
                                   (autoRefresh ? " (reload)" : ""));
    }
    requestAdFromExtrasOrCore();
}

// Checks run in order. A load under way refuses unless the delegate says to preempt it. A delegate
// answer of false fails the load and reports. An invalidated slot, an inactive application without
// background loading, or an unsupported OS refuses silently. Only the delegate's refusal reaches
// the load delegate.
bool ZADSlot::shouldMakeRequest(const std::shared_ptr<ZADRequest>& request) {
    auto delegate = slotDelegate();
    if (isMakingRequest() &&
        !(delegate && delegate->slotShouldPreemptInProgressRequest(*this).value_or(false))) {
        return false;
    }
    if (delegate) {
        std::shared_ptr<NSError> error;
        const auto answer = delegate->slotShouldLoadRequestError(*this, request, error);
        // An unset answer lets the load go on; only an explicit false refuses it, reporting the
        // delegate's error or, without one, InvalidRequest.
        if (answer && !*answer) {
            adFailedToReceiveContentWithError(error
                                                  ? error
                                                  : ZADRequestError::errorWithCodeRequest(
                                                        ZADRequestError::InvalidRequest, request));
            return false;
        }
    }
    if (state() == Invalidated) {
        return false;
    }
    auto application = ZADApplication::sharedInstance();
    if (!application->backgroundLoadingEnabled() && !application->active()) {
        return false;
    }
    return ZADDevice::sharedInstance()->OSIsSupported();
}

bool ZADSlot::isMakingRequest() const {
    return ZADSlotLoadStateMachine::isLoadUnderWay(state());
}

void ZADSlot::requestAdFromExtrasOrCore() {
    // An ad carried ready in the request's extras skips the URL step; loadAdHeaders accepts it
    // because the state is still RequestingAdURL.
    if (auto ready = ZADSlotReadyAd::inRequest(*context_->loadingRequest,
                                               context_->adType->isInterstitial())) {
        loadAdHeaders(ready->ad, ready->headers);
        return;
    }
    // Otherwise the core controller is asked to build the ad URL for this slot.
    ZADSDKCoreController::sharedInstance()->buildAdURL(self<ZADSlot>());
}

std::shared_ptr<ZADCSITimeRecorder> ZADSlot::adLoadActionTimeRecorder() {
    return loadLatency_.recorder();
}

std::string ZADSlot::requestID() const {
    return requestID_.load();
}

void ZADSlot::setRequestID(const std::string& requestID) {
    requestID_.store(requestID);
}

long ZADSlot::requestedAdType() {
    DCHECK_ON_MAIN_THREAD();
    auto delegate = slotDelegate();
    // Without a delegate, or with one that gives no answer, the requested ad type is kPlainAd.
    return delegate ? delegate->requestedAdType().value_or(kPlainAd) : kPlainAd;
}

void ZADSlot::setAdUnitID(std::string adUnitID) {
    DCHECK_ON_MAIN_THREAD();
    context_->adUnitID = std::move(adUnitID);
    context_->slotStats->setIdentifier(context_->adUnitID);
}

std::optional<PlistValue::Dictionary> ZADSlot::requestParameters() {
    DCHECK_ON_MAIN_THREAD();
    auto inputs = ZADSlotRequestInputs::inputsOfContext(*context_);
    inputs.applicationStatistics = loadStatistics_.applicationStatistics();
    inputs.slotStatistics = context_->slotStats->statistics();
    // The pending ad statistics are taken here, when the parameters for an ask are built.
    inputs.adStatistics = loadStatistics_.takePendingAdStatistics();
    inputs.requestID = requestID();
    inputs.manualImpressions = manualImpressionsEnabled_;
    if (correlator_) {
        inputs.correlationID = correlator_->correlationID();
    }
    // True when the default purchase flow is on or the slot delegate gives a purchase delegate.
    inputs.inAppPurchaseDelegate =
        ZADSlotInAppPurchase::inAppPurchaseDelegate(slotDelegate()) != nullptr;
    return ZADSlotRequestParameters::parametersWithInputs(inputs);
}

bool ZADSlot::isWaitingForAdURL() const {
    return state() == RequestingAdURL;
}

void ZADSlot::loadAdURLWithParameters(const MessageParameters& parameters) {
    DCHECK_ON_MAIN_THREAD();
    const auto id = parameters.find("request_id");
    // An answer with no request_id is taken as this load's; one whose id differs from the current
    // requestID() is ignored.
    if (!isWaitingForAdURL() || (id != parameters.end() && id->second != requestID())) {
        return; // the answer to a request this slot has moved on from
    }
    // Moved first, so that loadAdHeaders below still accepts the state.
    setState(ReceivedAdURL);
    // Any "errors" key, whatever its value, fails the load as an invalid request, and the reload
    // timer keeps running.
    if (parameters.contains("errors")) {
        didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCodeRequest(ZADRequestError::InvalidRequest,
                                                  context_->loadingRequest),
            false);
        return;
    }
    loadAdHeaders(ZADSlotAdURLAnswer::adWithParameters(parameters), {});
}

void ZADSlot::loadAdHeaders(const std::shared_ptr<ZADAd>& ad,
                            const PlistValue::Dictionary& headers) {
    DCHECK_ON_MAIN_THREAD();
    // Accepted only while waiting for the URL or just after it came.
    if (!isWaitingForAdURL() && state() != ReceivedAdURL) {
        return;
    }
    // Drops any current fetch and the shown ad (its MRAID handler hears it unloaded) and passes
    // through Idle before Fetching.
    resetRequestState();
    context_->loadingAd = ad;
    setState(Fetching);
    loadStatistics_.willFetchAd(context_->loadingAd, context_->adUnitID);
    // Ads carrying network JavaScript go to the network-script answer and no fetcher is made.
    if (ad && ad->hasAdNetworkJavaScript()) {
        networkScriptAnswer_.process(ad);
        return;
    }
    // Only banner ads in a non-interstitial slot take their size and refresh interval from the
    // answer.
    if (ad && !context_->adType->isInterstitial() && std::dynamic_pointer_cast<ZADBannerAd>(ad)) {
        context_->newAdSize = ad->size();
        setReloadInterval(ad->reloadInterval());
    }
    adFetcher_ = ZADAdFetcher::init();
    adFetcher_->setRequest(context_->loadingRequest);
    std::shared_ptr<NSError> error;
    // Empty headers are passed as none, and the slot is the fetch's delegate.
    adFetcher_->fetchRemainingContentForAdHeadersDelegateError(
        ad, headers.empty() ? std::nullopt : std::optional(headers), self<ZADSlot>(), &error);
}

void ZADSlot::invalidJavaScriptRequest() {
    DCHECK_ON_MAIN_THREAD();
    // Each failure from the URL step is ignored unless the slot is still waiting for its URL, so a
    // late answer cannot fail a newer load.
    if (!isWaitingForAdURL()) {
        return;
    }
    didFailToReceiveAdWithErrorShouldCancelPendingActions(
        ZADRequestError::errorWithCodeRequest(ZADRequestError::InvalidRequest,
                                              context_->loadingRequest),
        false);
}

void ZADSlot::failedJavaScriptFile() {
    DCHECK_ON_MAIN_THREAD();
    if (!isWaitingForAdURL()) {
        return;
    }
    // Unlike the Failed path, this leaves the latency and pending statistics untouched and reports
    // a network error directly.
    setState(SDKCoreFailed);
    adFailedToReceiveContentWithError(
        ZADRequestError::errorWithCode(ZADRequestError::NetworkError));
}

void ZADSlot::adURLRequestDidFailWithError(const std::shared_ptr<NSError>& error) {
    DCHECK_ON_MAIN_THREAD();
    if (!isWaitingForAdURL()) {
        return;
    }
    didFailToReceiveAdWithErrorShouldCancelPendingActions(error, false);
}

void ZADSlot::adFetcherDidFetchAd(ZADAdFetcher& fetcher, const std::shared_ptr<ZADAd>& ad) {
    DCHECK_ON_MAIN_THREAD();
    if (&fetcher != adFetcher_.get()) {
        return; // a fetch this slot has moved on from
    }
    loadStatistics_.didFetchAd(context_->loadingAd);
    processAdResponse(ad);
}

void ZADSlot::adFetcherDidFailToFetchAdWithErrorResponseCode(ZADAdFetcher& fetcher,
                                                             const std::shared_ptr<ZADAd>& ad,
                                                             const std::shared_ptr<NSError>& error,
                                                             long responseCode) {
    DCHECK_ON_MAIN_THREAD();
    if (&fetcher != adFetcher_.get()) {
        return;
    }
    // The failed response's own refresh rate holds, unset (0) included; an invalid
    // response keeps the slot's.
    if (ad && !(error && error->code() == ZADRequestError::ReceivedInvalidResponse)) {
        // Example: a failed response with reload interval 30 sets the timer to 30; an invalid
        // response leaves the earlier interval.
        context_->reloadTimer->setInterval(ad->reloadInterval());
    }
    didFailToReceiveAdWithErrorShouldCancelPendingActions(error, false);
}

void ZADSlot::resetRequestState() {
    cancelFetch();
    // The shown ad's MRAID handler, if it has one, hears of the unload before the ad is dropped.
    if (auto handler = context_->ad ? context_->ad->MRAIDEventHandler() : nullptr) {
        handler->MRAIDAdDidUnload();
    }
    context_->ad.reset();
    setState(Idle);
}

void ZADSlot::cancelFetch() {
    // adFetcher_ is cleared before cancel runs, so any late callback from that fetcher fails the
    // identity checks above.
    if (auto fetcher = std::exchange(adFetcher_, nullptr)) {
        fetcher->cancel();
    }
}

void ZADSlot::processAdResponse(const std::shared_ptr<ZADAd>& ad) {
    // ad must be non-null: its response type is read without a check.
    const uint64_t type = ad->responseType();
    // Only HTML and custom-rendering answers mark the render latency; native and mediation answers
    // do not.
    if (type == ZADAd::HTML || type == ZADAd::CustomRendering) {
        loadLatency_.answerWillRender();
    }
    // The old ad's active-view reporting, swipe and store sheet end with it.
    context_->activeView->finishActiveViewReporting();
    if (const auto& swipe = context_->swipeToViewController) {
        swipe->unscheduleSwipeToViewControllerChecker();
        swipe->dropStoreProductViewController();
        swipe->disableSwipeToViewController();
    }
    switch (type) {
    case ZADAd::HTML:
    case ZADAd::Native:
        // Native answers take the HTML road too.
        HTMLAnswer_.process(ad);
        return;
    case ZADAd::Mediation:
        mediationAnswer_.process(ad);
        return;
    case ZADAd::CustomRendering:
        // The answer is told whether a placement is set; without one, the ad can wait until
        // setPlacement.
        customRenderingAnswer_.processWithPlacement(ad, placement() != nullptr);
        return;
    default:
        // Any other response type fails the load as an invalid response.
        didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCode(ZADRequestError::ReceivedInvalidResponse), false);
    }
}

void ZADSlot::willProcessMediationResponse() {
    DCHECK_ON_MAIN_THREAD();
    if (context_->loadingAd) {
        // Marks the loading ad's statistics as mediated, then returns to Fetching while the
        // mediation answer works.
        context_->loadingAd->statistics()->setObjectForKeyedSubscript(PlistValue(true),
                                                                      "ismediation");
    }
    setState(Fetching);
}

bool ZADSlot::changeAdTypeTo(const std::shared_ptr<ZADAdType>& adType) {
    DCHECK_ON_MAIN_THREAD();
    return mediationAnswer_.changeAdTypeTo(adType);
}

std::optional<std::string> ZADSlot::adNetworkClassName() const {
    // Only a slot showing a valid ad names its mediated network class.
    if (state() != ValidAd) {
        return std::nullopt;
    }
    return mediationAnswer_.adNetworkClassName();
}

void ZADSlot::presentMediatedInterstitialFromRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    DCHECK_ON_MAIN_THREAD();
    mediationAnswer_.presentInterstitialFromRootViewController(root);
}

void ZADSlot::setViewForAdUsingView(const std::shared_ptr<UIView>& view) {
    DCHECK_ON_MAIN_THREAD();
    ZADSlotOwnerSize::handOverAdView(*context_, view);
}

void ZADSlot::setPlacement(const std::shared_ptr<NSObject>& placement) {
    DCHECK_ON_MAIN_THREAD();
    // Compared before storing, so setting the same placement again does not offer the messages
    // again; a placement that has gone compares as null.
    const bool moved = context_->placement.lock() != placement;
    context_->placement = placement;
    // The page's messages that waited for a placement are offered again.
    if (moved && context_->adView) {
        context_->adView->didMoveToPlacement(placement);
    }
    if (placement) {
        // A custom-rendered ad that was waiting for a placement is rendered now.
        customRenderingAnswer_.renderPendingAd();
    }
}

bool ZADSlot::swipeToViewControllerEnabled() const {
    const auto& swipe = context_->swipeToViewController;
    return swipe && swipe->swipeToViewControllerEnabled();
}

bool ZADSlot::isMediating() const {
    return mediationAnswer_.isMediating();
}

void ZADSlot::finishedLoadingAdResponse(const std::shared_ptr<ZADAd>& ad) {
    DCHECK_ON_MAIN_THREAD();
    // The loading ad becomes the shown ad; active-view reporting of the previous ad ends here as
    // well.
    context_->ad = ad;
    context_->loadingAd.reset();
    context_->tracking->adWillBeShown();
    context_->activeView->finishActiveViewReporting();
}

void ZADSlot::setAdTypeAndReloadRequest(const std::shared_ptr<ZADAdType>& adType, bool reload) {
    DCHECK_ON_MAIN_THREAD();
    // A null type, or one equal to the current type, changes nothing.
    if (!adType || adType->isEqual(*context_->adType)) {
        return;
    }
    context_->adType = adType;
    // The ad view is hidden only when the last banner answer gave no new size and a reload will
    // follow.
    if (context_->adView && context_->newAdSize == CGSizeZero && reload) {
        context_->adView->view()->setHidden(true);
    }
    // A mediated network that can resize shows the new size itself; one that cannot
    // leaves the owner without a view until the next ad.
    if (isMediating()) {
        if (changeAdTypeTo(adType)) {
            return;
        }
        if (auto delegate = slotDelegate()) {
            delegate->slotDidReceiveAdView(*this, nullptr);
        }
    }
    // Without reload the type is only stored; with it, a load under way is cancelled with its
    // timer, and a slot that has tried a load loads again.
    if (!reload) {
        return;
    }
    if (isMakingRequest()) {
        cancelPendingActions();
    }
    if (context_->hasAttemptedALoad) {
        loadNextRequestWithAutoRefresh(false);
    }
}

// The reload timer.

void ZADSlot::scheduleAdReloadTimer() {
    DCHECK_ON_MAIN_THREAD();
    // The timer itself decides whether to schedule, given whether any load was ever attempted.
    context_->reloadTimer->scheduleIfAllowed(context_->hasAttemptedALoad);
}

void ZADSlot::deactivateReloadTimer() {
    DCHECK_ON_MAIN_THREAD();
    context_->reloadTimer->stop();
}

bool ZADSlot::isReloadTimerScheduled() const {
    return context_->reloadTimer->isScheduled();
}

double ZADSlot::reloadInterval() const {
    return context_->reloadTimer->interval();
}

void ZADSlot::setReloadInterval(double seconds) {
    DCHECK_ON_MAIN_THREAD();
    context_->reloadTimer->setInterval(seconds);
}

bool ZADSlot::reloadable() const {
    return context_->reloadTimer->reloadable();
}

void ZADSlot::setReloadable(bool reloadable) {
    DCHECK_ON_MAIN_THREAD();
    context_->reloadTimer->setReloadable(reloadable);
}

void ZADSlot::reloadCurrentRequest() {
    DCHECK_ON_MAIN_THREAD();
    if (!reloadable()) {
        return;
    }
    auto delegate = slotDelegate();
    // The delegate must say yes: with no delegate or no answer this period is skipped.
    if (delegate && delegate->slotShouldReloadCurrentRequest(*this).value_or(false)) {
        loadNextRequestWithAutoRefresh(true);
    } else {
        scheduleAdReloadTimer(); // try again one period later
    }
}

// Ending.

void ZADSlot::cancelLoad() {
    DCHECK_ON_MAIN_THREAD();
    // Ends every road a load can be on: the mediation answer, the fetch and the ad being loaded.
    // The shown ad stays.
    mediationAnswer_.cancel();
    cancelFetch();
    context_->loadingAd.reset();
    setState(Idle);
    context_->MRAIDBridge->releaseInterception();
}

void ZADSlot::cancelPendingActions() {
    DCHECK_ON_MAIN_THREAD();
    // Stopping the timer first keeps a tick from starting a load while the cancel runs.
    deactivateReloadTimer();
    cancelLoad();
}

void ZADSlot::cancelPendingAndFutureActions() {
    DCHECK_ON_MAIN_THREAD();
    cancelPendingActions();
    // With the delegate gone and reloads off, nothing here starts a new load; while the state
    // stays Invalidated, shouldMakeRequest refuses.
    context_->slotDelegate.reset();
    setReloadable(false);
    invalidateState();
}

void ZADSlot::invalidate() {
    DCHECK_ON_MAIN_THREAD();
    // A fetch under way would answer into a slot with no ad view.
    cancelFetch();
    context_->adViewDelegate.reset();
    context_->ordinaryAdViewDelegate.reset();
    // The ad view leaves the context first; its removal from the view tree is posted to the main
    // thread.
    if (auto adView = std::exchange(context_->adView, nullptr)) {
        adView->clearDelegate();
        ZADRunOnMainThread([view = adView->view()] { view->removeFromSuperview(); });
    }
    invalidateState();
}

// States.

void ZADSlot::setState(State state) {
    // moveTo's result goes to the bridge, so the interceptor follows every state change. state()
    // is read after the move, so the deadline check uses the state actually reached; any state but
    // Rendering stops it.
    context_->MRAIDBridge->switchInterceptor(context_->loadState.moveTo(state));
    if (this->state() != Rendering) {
        renderDeadline_.stop();
    }
}

void ZADSlot::didFailToReceiveAdWithErrorShouldCancelPendingActions(
    const std::shared_ptr<NSError>& error, bool cancelPendingActionsToo) {
    DCHECK_ON_MAIN_THREAD();
    if (cancelPendingActionsToo) {
        cancelPendingActions();
    }
    loadLatency_.loadDidFail(error);
    // Failed is set before the loading ad is dropped and the statistics are returned, and only
    // then does the load delegate hear.
    setState(Failed);
    context_->loadingAd.reset();
    loadStatistics_.returnPendingAdStatistics();
    adFailedToReceiveContentWithError(error);
}

void ZADSlot::didReceiveValidAd() {
    DCHECK_ON_MAIN_THREAD();
    // Latency success and sent statistics are recorded before ValidAd, the state in which
    // adNetworkClassName answers.
    loadLatency_.loadDidSucceed();
    loadStatistics_.adStatisticsWereSent();
    setState(ValidAd);
}

void ZADSlot::willStartAdRendering() {
    DCHECK_ON_MAIN_THREAD();
    setState(Rendering);
    // The deadline starts after the state change, because setState stops it in any other state.
    renderDeadline_.start();
}

void ZADSlot::startRenderDeadline() {
    // Starts the deadline without moving to Rendering; the next setState to another state stops
    // it.
    renderDeadline_.start();
}

void ZADSlot::willLoadAdHTMLInWebView() {
    DCHECK_ON_MAIN_THREAD();
    willStartAdRendering();
    // The new page's own scripts run before it has finished loading: a touch of the ad
    // before must not pass them as the user's.
    if (context_->adView) {
        context_->adView->setTouched(false);
    }
}

void ZADSlot::didLoadAdHTMLInWebView() {
    DCHECK_ON_MAIN_THREAD();
    // Taken before finishedLoadingAdResponse resets loadingAd.
    auto loaded = context_->loadingAd;
    finishedLoadingAdResponse(loaded);
    // A touch of an earlier ad must not make this one's navigations clicks.
    if (context_->adView) {
        context_->adView->setTouched(false);
    }
    // Monotonic milliseconds, stored as a long long under "tload" below.
    context_->timeLastLoaded = ZADMonotonicTimeInMilliseconds();
    // Telling the application puts the ad's statistics on the next request.
    if (loaded) {
        loaded->statistics()->setObjectForKeyShouldNotifyDelegate(
            PlistValue(static_cast<long long>(context_->timeLastLoaded)), "tload", true);
    }
    // The volume notification is posted once the new page is the shown ad.
    context_->MRAIDBridge->postVolumeNotification();
}

void ZADSlot::invalidateState() {
    DCHECK_ON_MAIN_THREAD();
    setState(Invalidated);
    context_->MRAIDBridge->releaseInterception();
}

// Ad events.

void ZADSlot::adFailedToReceiveContentWithError(const std::shared_ptr<NSError>& error) {
    DCHECK_ON_MAIN_THREAD();
    // No error given is the internal error, whichever road the failure came by.
    const auto reported =
        error ? error : ZADRequestError::errorWithCode(ZADRequestError::InternalError);
    if (context_->logsLoadEnd()) {
        EventLog::record("ad", "failed " + context_->adUnitID + ": error " +
                                   std::to_string(reported->code()) + " " +
                                   reported->localizedDescription());
    }
    // Only the load delegate hears of the failure; the state is left as the caller set it.
    if (auto delegate = adLoadDelegate()) {
        delegate->slotDidFailToLoadAdContentWithError(*this, reported);
    }
}

void ZADSlot::didRefuseAdWithError(const std::shared_ptr<NSError>& error) {
    // The load has ended: left in the fetching state the slot would refuse every later load.
    setState(Failed);
    adFailedToReceiveContentWithError(error);
}

void ZADSlot::recordReceived(const std::string& how) const {
    if (context_->logsLoadEnd()) {
        // how is appended as it is, so a caller passes it with its own leading space, or empty.
        EventLog::record("ad", "received " + context_->adUnitID + " " + adTypeLogName() + how);
    }
}

void ZADSlot::adFinishedLoadingContent() {
    DCHECK_ON_MAIN_THREAD();
    recordReceived({});
    // Impression monitoring starts before the load delegate hears; the swipe checker is scheduled
    // only when the shown ad has swipe configurations.
    context_->tracking->startImpressionMonitoring();
    if (context_->swipeToViewController && context_->ad &&
        context_->ad->swipeToViewControllerConfigurations()) {
        context_->swipeToViewController->scheduleSwipeToViewControllerChecker();
    }
    if (auto delegate = adLoadDelegate()) {
        delegate->slotFinishedLoadingAdContent(*this);
    }
    // The bridge hears last, after the load delegate.
    context_->MRAIDBridge->adWasShownToItsOwner();
}

std::string ZADSlot::description() const {
    char address[32];
    // The address is printed with %p into 32 bytes; the text is "<", the class name, ": ", the
    // address, ">" and a second line with the ad unit ID.
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">\nad unit ID:" + context_->adUnitID;
}

// The active view.

const std::shared_ptr<ZADActiveViewMonitor>& ZADSlot::activeViewMonitor() const {
    // Both references point into the active view object that the context holds.
    return context_->activeView->activeViewMonitor();
}

const std::shared_ptr<ZADSDKCorePage>& ZADSlot::SDKCoreWebView() const {
    return context_->activeView->SDKCoreWebView();
}
