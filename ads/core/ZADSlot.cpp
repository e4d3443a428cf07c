#include "ads/core/ZADSlot.h"

#include "ads/base/ZADAbsoluteTime.h"
#include "ads/base/ZADLogger.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADCoreResetStage.h"
#include "ads/core/ZADCorrelator.h"
#include "ads/core/ZADExtras.h"
#include "ads/core/ZADInterstitialAd.h"
#include "ads/core/ZADMSlotDelegate.h"
#include "ads/core/ZADRequest.h"
#include "ads/core/ZADRequestError.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSlot+InAppPurchase.h"
#include "ads/core/ZADSlotAdEventDelegate.h"
#include "ads/core/ZADSlotAdKeyDelegate.h"
#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "ads/core/ZADSlotAdResponseDelegate.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/ZADSlotSwipeToViewController.h"
#include "ads/core/ZADSlotWebViewDelegate.h"
#include "ads/core/ZADTokenDispenser.h"
#include "ads/core/slot/ZADSlotActiveView.h"
#include "ads/core/slot/ZADSlotMRAIDBridge.h"
#include "ads/core/slot/ZADSlotReloadTimer.h"
#include "ads/core/slot/ZADSlotRequestParameters.h"
#include "ads/core/slot/ZADSlotTracking.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCSI.h"
#include "ads/signals/ZADCSIConfiguration.h"
#include "ads/signals/ZADCSIReporter.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADCrashReporter.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADLocation.h"
#include "ads/signals/ZADLocationService.h"
#include "ads/signals/ZADSlotStatistics.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/NSValue.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/WeakAction.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {
constexpr const char* kLoadAction = "load_ad_ios";

// Whether this process has said how to get test ads (its first load does).
bool& testDeviceHintGiven() {
    static bool given = false;
    return given;
}
constexpr const char* kCustomRenderingRefused =
    "Custom rendered ad could not be rendered by delegate.";
constexpr const char* kEmptyAdNetworkHTML = "Empty ad HTML.";
constexpr const char* kMediationUnavailable = "Current class not set up for processing mediation.";
// What a slot that is not mediating says served its ad.
constexpr const char* kOwnNetworkAdapterName = "ZADMAdapterZividoVaZerAds";

// Each report draws its own sampling; variables it sends leave the recorder, so a later
// report (the slot's end) sends only what is new.
void reportLoadLatency(ZADCSITimeRecorder& recorder) {
    ZADCSIReporter::initWithConfiguration(ZADCSIConfiguration::defaultConfiguration())
        ->reportTimeRecorderCompletionBlock(recorder, nullptr);
}
} // namespace

std::shared_ptr<ZADSlot> ZADSlot::initWithFrame(const CGRect& frame) {
    // The engine's first slot starts its early activities (once per process).
    ZADRunOnMainThread([] { ZADApplication::sharedInstance()->runEarlyActivities(); });
    auto slot = make<ZADSlot>();
    slot->setUp(frame);
    return slot;
}

void ZADSlot::setUp(const CGRect& frame) {
    ZADCSI::sharedInstance()->recordTimestampForLabel("native:view_create");
    slotStats_ = ZADSlotStatistics::init();
    reloadTimer_ = ZADSlotReloadTimer::initWithAction(
        weakCall(weakSelf<ZADSlot>(), [](ZADSlot& self) { self.reloadCurrentRequest(); }));
    auto made = ZADSlotAdView::makeForSlot(frame, self<ZADSlot>());
    adView_ = std::move(made.adView);
    adViewDelegate_ = std::move(made.webViewDelegate);
    ordinaryAdViewDelegate_ = adViewDelegate_;
    tracking_ = ZADSlotTracking::initWithSlot(self<ZADSlot>());
    activeView_ = ZADSlotActiveView::initWithSlotAdView(self<ZADSlot>(), adView_);

    auto center = NSNotificationCenter::defaultCenter();
    const auto observe = [&](const char* name, void (ZADSlot::*method)()) {
        center->addObserverSelectorNameObject(self<ZADSlot>(), weakAction(self<ZADSlot>(), method),
                                              name, nullptr);
    };
    observe(UIApplicationWillResignActiveNotification, &ZADSlot::appWillBecomeInactive);
    observe(UIApplicationDidBecomeActiveNotification, &ZADSlot::appDidBecomeActive);
    // From every sender: any full-screen presentation in the process pauses every slot.
    observe(kAdModalViewControllerWillPresentFullScreen, &ZADSlot::adWillPresentFullScreen);
    observe(kAdModalViewControllerDidDismissFullScreen, &ZADSlot::adDidRelinquishFullScreen);
    MRAIDBridge_ = ZADSlotMRAIDBridge::initWithSlot(self<ZADSlot>());
    swipeToViewController_ = ZADSlotSwipeToViewController::makeForSlot(self<ZADSlot>());
    mediationManager_ = ZADMSlotDelegate::makeForSlot(self<ZADSlot>());
}

ZADSlot::~ZADSlot() {
    returnPendingAdStatistics();
    // The bridge may outlive the slot (a creative's event handler): the count goes now.
    if (MRAIDBridge_) {
        MRAIDBridge_->releaseInterception();
    }
    cancelFetch();
    // The networks' adapters hear nothing more of this slot.
    if (mediationManager_) {
        mediationManager_->cancel();
    }
    deactivateReloadTimer();
    // What the load measured and has not reported goes out on the main loop's next turn,
    // not from here: a slot can go at the process's exit, after the shared objects a report
    // asks (the advertising identifier's manager among them), and the main loop no longer
    // runs then, so nothing is asked.
    if (adLoadActionTimeRecorder_) {
        dispatch_async(dispatch_get_main_queue(),
                       [recorder = adLoadActionTimeRecorder_] { reportLoadLatency(*recorder); });
    }
    // A borrowed core page only knows this slot weakly; the owner finishes the reporting
    // before it lets the slot go.
    // The notification centre forgets an observer once it has gone; the ad view is let go
    // as invalidate does.
    if (adView_) {
        adView_->clearDelegate();
        ZADRunOnMainThread([view = adView_->view()] { view->removeFromSuperview(); });
    }
}

// The load road.

void ZADSlot::loadRequest(const std::shared_ptr<ZADRequest>& request) {
    // The slot's own copy: reading the extras may take "_useOnce" ones out of it, which must
    // not change the application's request.
    nextRequest_ = request ? request->copy() : nullptr;
    loadNextRequestWithAutoRefresh(false);
}

void ZADSlot::loadNextRequestWithAutoRefresh(bool autoRefresh) {
    if (auto keyDelegate = adKeyDelegate()) {
        keyDelegate->cacheViewHierarchyInformationForSlot(*this);
    }
    if (auto locationService = ZADLocationService::sharedInstance()) {
        locationService->updateLocation();
    }
    ZADDevice::sharedInstance()->updateDynamicParameters();
    slotHasAttemptedAnAdRequestAtLeastOnce_ = true;
    if (!shouldMakeRequest(nextRequest_)) {
        return;
    }
    cancelLoad();
    auto recorder = ZADCSITimeRecorder::initWithAction(kLoadAction);
    recorder->startTimingVariableWithName("arf_ios");
    recorder->startTimingVariableWithName("ttc_ios");
    recorder->setCustomizedParameterValueForKey(ZADRequest::sdkVersion(), "sdkVersion");
    {
        std::lock_guard hold(controllerLock_);
        adLoadActionTimeRecorder_ = std::move(recorder);
    }
    willRequestAdURL();
    if (!nextRequest_) {
        nextRequest_ = ZADRequest::request();
    }
    loadingRequest_ = nextRequest_;
    if (auto delegate = slotDelegate()) {
        delegate->slotWillLoadAdWithRequest(*this, loadingRequest_);
    }
    hasAutoRefreshed_ = autoRefresh;
    logTestDeviceHintOnce();
    EventLog::record("ad", "load " + adUnitID_ + " " + adTypeLogName() +
                               (autoRefresh ? " (reload)" : ""));
    requestAdFromExtrasOrCore();
}

bool ZADSlot::shouldMakeRequest(const std::shared_ptr<ZADRequest>& request) {
    auto delegate = slotDelegate();
    if (isMakingRequest() &&
        !(delegate && delegate->slotShouldPreemptInProgressRequest(*this).value_or(false))) {
        return false;
    }
    if (delegate) {
        std::shared_ptr<NSError> error;
        const auto answer = delegate->slotShouldLoadRequestError(*this, request, error);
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
    // Taken before the parameters are read: reading them takes "_useOnce" extras away.
    const auto own = std::dynamic_pointer_cast<ZADExtras>(
        loadingRequest_->adNetworkExtrasFor(ZADExtras::staticClassName()));
    std::shared_ptr<ZADAd> ready = own ? own->ad() : nullptr;
    const auto extras =
        loadingRequest_->networkExtrasAdditionalParameters().value_or(PlistValue::Dictionary{});
    const auto value = [&](const char* key) -> const PlistValue& {
        static const PlistValue none;
        const auto found = extras.find(key);
        return found == extras.end() ? none : found->second;
    };
    const auto orientation = value("_orientation").string();
    const uint64_t mask = !orientation ? 0 : *orientation == "p" ? 6 : *orientation == "l" ? 24 : 0;
    const auto withOrientation = [mask](std::shared_ptr<ZADAd> ad) {
        if (mask != 0) {
            ad->setSupportedOrientations(mask);
        }
        return ad;
    };
    if (const auto dictionary = value("_ad").dictionary(); !ready && dictionary) {
        if (adType_->isInterstitial()) {
            ready = ZADInterstitialAd::initWithDictionary(*dictionary);
        } else {
            ready = ZADBannerAd::initWithDictionary(*dictionary);
        }
    }
    if (ready) {
        const auto headers = value("_adHeaders").dictionary();
        loadAdHeaders(withOrientation(ready), headers ? *headers : PlistValue::Dictionary{});
        return;
    }
    const auto requestURL = value("_requestUrl").string();
    if (auto url = requestURL ? NSURL::URLWithString(*requestURL) : nullptr) {
        ZADSlotMRAIDBridge::allowInterceptor();
        auto ad = ZADAd::init();
        ad->setAdURL(std::move(url));
        loadAdHeaders(withOrientation(ad), {});
        return;
    }
    ZADSDKCoreController::sharedInstance()->buildAdURL(self<ZADSlot>());
}

void ZADSlot::logTestDeviceHintOnce() const {
    if (std::exchange(testDeviceHintGiven(), true) || loadingRequest_->isATestDevice()) {
        return;
    }
    auto device = ZADDevice::sharedInstance();
    const std::string identifier =
        device->isSimulator() ? std::string(kZADSimulatorID) : device->deviceIdentifier();
    ZADLogger::sharedInstance()->logPublicMessage(
        identifier.empty()
            ? "Advertising tracking may be disabled. To get test ads on this device, enable "
              "advertising tracking."
            : "To get test ads on this device, call: request.testDevices = @[ " +
                  (device->isSimulator() ? std::string("kZADSimulatorID")
                                         : "@\"" + identifier + "\"") +
                  " ];");
}

void ZADSlot::resetForTesting() {
    testDeviceHintGiven() = false;
}

namespace {
const ProcessResets::Registration kZADSlotReset(kZADCoreResetStage, &ZADSlot::resetForTesting);
} // namespace

std::shared_ptr<ZADCSITimeRecorder> ZADSlot::adLoadActionTimeRecorder() {
    std::lock_guard hold(controllerLock_);
    return adLoadActionTimeRecorder_;
}

std::string ZADSlot::requestID() const {
    std::lock_guard hold(controllerLock_);
    return requestID_;
}

void ZADSlot::setRequestID(const std::string& requestID) {
    std::lock_guard hold(controllerLock_);
    requestID_ = requestID;
}

long ZADSlot::requestedAdType() {
    auto delegate = slotDelegate();
    return delegate ? delegate->requestedAdType().value_or(kPlainAd) : kPlainAd;
}

void ZADSlot::setAdUnitID(std::string adUnitID) {
    adUnitID_ = std::move(adUnitID);
    slotStats_->setIdentifier(adUnitID_);
}

std::optional<PlistValue::Dictionary> ZADSlot::requestParameters() {
    ZADSlotRequestParameters::Inputs inputs;
    if (loadingRequest_) {
        inputs.requestParameters = loadingRequest_->parameters();
        inputs.mediationExtras = loadingRequest_->privateMediationExtras();
    }
    inputs.applicationStatistics = applicationStatistics_;
    inputs.slotStatistics = slotStats_->statistics();
    // Statistics an earlier ask of this slot took and did not send go back first, so that
    // none is lost when a load is asked for again.
    returnPendingAdStatistics();
    pendingAdStatistics_ = ZADApplication::sharedInstance()->pendingAdStatistics();
    for (const auto& statistics : pendingAdStatistics_) {
        inputs.adStatistics.emplace_back(statistics->dictionary());
    }
    inputs.adUnitID = adUnitID_;
    inputs.interstitial = adType_->isInterstitial();
    inputs.adSize = adType_->adSize();
    auto delegate = slotDelegate();
    if (!inputs.interstitial) {
        if (delegate && !ZADAdSizeIsFluid(inputs.adSize)) {
            inputs.validAdSizes = delegate->validAdSizes();
        }
        if (delegate) {
            inputs.ownerFrame = delegate->frame();
            inputs.ownerBounds = delegate->bounds();
        }
        if (adView_) {
            inputs.adViewFrame = adView_->view()->frame();
            inputs.adViewBounds = adView_->view()->bounds();
        }
    }
    inputs.requestID = requestID();
    if (delegate) {
        inputs.adPosition = delegate->coordinatesOfContentInScreen(*UIScreen::mainScreen());
    }
    inputs.manualImpressions = manualImpressionsEnabled_;
    if (correlator_) {
        inputs.correlationID = correlator_->correlationID();
    }
    inputs.inAppPurchaseDelegate = ZADSlotInAppPurchase::inAppPurchaseDelegate(*this) != nullptr;
    auto defaults = NSUserDefaults::standardUserDefaults();
    inputs.useHTTPS = defaults->objectForKey("/zivido/ads/use_https");
    // A fresh fingerprint is kept for the requests after this one, which send the kept one
    // while content hashing has none to give.
    if (auto fingerprint =
            ZADApplication::sharedInstance()->fingerprintWithServedPenaltyDeduction();
        fingerprint &&
        defaults->stringForKey("/zivido/ads/content_url_fingerprint") != *fingerprint) {
        defaults->setObjectForKey(PlistValue(*fingerprint), "/zivido/ads/content_url_fingerprint");
    }
    inputs.contentFingerprint = defaults->objectForKey("/zivido/ads/content_url_fingerprint");
    if (auto dispenser = ZADTokenDispenser::existingInstance()) {
        inputs.token = dispenser->token();
    }
    if (auto keyDelegate = adKeyDelegate()) {
        inputs.viewHierarchy = keyDelegate->viewHierarchyInformationForSlot(*this);
    }
    inputs.experiments = defaults->objectForKey("/zivido/ads/experiment_id_string");
    inputs.prefetchEnabled = defaults->stringForKey("/zivido/ads/prefetch_enabled");
    if (auto locationService = ZADLocationService::sharedInstance()) {
        if (auto location = locationService->location()) {
            inputs.location = location->dictionaryRepresentation();
        }
    }
    inputs.crashReportingEnabled = ZADCrashReporter::sharedInstance()->reportingEnabled();
    return ZADSlotRequestParameters::parametersWithInputs(inputs);
}

void ZADSlot::returnPendingAdStatistics() {
    if (!pendingAdStatistics_.empty()) {
        ZADApplication::sharedInstance()->didNotSendAdStatistics(pendingAdStatistics_);
        pendingAdStatistics_.clear();
    }
}

bool ZADSlot::isWaitingForAdURL() const {
    return state() == RequestingAdURL;
}

void ZADSlot::loadAdURLWithParameters(const MessageParameters& parameters) {
    const auto id = parameters.find("request_id");
    if (!isWaitingForAdURL() || (id != parameters.end() && id->second != requestID())) {
        return; // the answer to a request this slot has moved on from
    }
    didReceiveAdURL();
    if (parameters.contains("errors")) {
        didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCodeRequest(ZADRequestError::InvalidRequest, loadingRequest_),
            false);
        return;
    }
    const auto answer = [&parameters](const char* key) -> std::optional<std::string> {
        auto found = parameters.find(key);
        return found == parameters.end() ? std::nullopt : std::optional(found->second);
    };
    // How the server answered: from its offline buffer, its online one, or not at all.
    auto statistics = ZADApplication::sharedInstance()->statistics();
    const std::string scenario = answer("request_scenario").value_or("");
    if (scenario == "offline_buffer") {
        statistics->incrementNumberForKeyShouldNotifyDelegate("bas_off", false);
    } else if (scenario == "online_buffer") {
        statistics->incrementNumberForKeyShouldNotifyDelegate("bas_on", false);
    }
    if (scenario == "offline_empty" || scenario == "offline_buffer") {
        statistics->incrementNumberForKeyShouldNotifyDelegate("oar", false);
        statistics->setObjectForKeyedSubscript(statistics->objectForKeyedSubscript("seq_num"),
                                               "losn");
    }
    auto ad = ZADAd::init();
    if (auto url = answer("url")) {
        ad->setAdURL(NSURL::URLWithString(*url));
    }
    // Numbers the page sends as text, read as text reads (what is no number reads 0).
    const auto number = [&answer](const char* key) -> std::optional<double> {
        auto text = answer(key);
        return text ? std::optional(PlistValue(*text).doubleValue()) : std::nullopt;
    };
    ad->setAutoClickProtection(ZADAutoClickProtection::initWithAutoClickProtectionEnabled(
        PlistValue(answer("enable_auto_click_protection").value_or("")).boolValue()));
    if (auto width = number("interstitial_size_width"), height = number("interstitial_size_height");
        width && height) {
        ad->setSize(CGSizeMake(*width, *height));
    }
    if (auto threshold = number("cropped_content_threshold")) {
        ad->setCroppedContentThreshold(*threshold);
    }
    loadAdHeaders(ad, {});
}

void ZADSlot::loadAdHeaders(const std::shared_ptr<ZADAd>& ad,
                            const PlistValue::Dictionary& headers) {
    if (!isWaitingForAdURL() && state() != ReceivedAdURL) {
        return;
    }
    resetRequestState();
    loadingAd_ = ad;
    willFetchAdContent();
    if (ad && ad->hasAdNetworkJavaScript()) {
        loadAdNetworkJavaScriptRequest(ad);
        return;
    }
    if (ad && !adType_->isInterstitial() && std::dynamic_pointer_cast<ZADBannerAd>(ad)) {
        newAdSize_ = ad->size();
        setReloadInterval(ad->reloadInterval());
    }
    adFetcher_ = ZADAdFetcher::init();
    adFetcher_->setRequest(loadingRequest_);
    std::shared_ptr<NSError> error;
    adFetcher_->fetchRemainingContentForAdHeadersDelegateError(
        ad, headers.empty() ? std::nullopt : std::optional(headers), self<ZADSlot>(), &error);
}

void ZADSlot::invalidJavaScriptRequest() {
    if (!isWaitingForAdURL()) {
        return;
    }
    didFailToReceiveAdWithErrorShouldCancelPendingActions(
        ZADRequestError::errorWithCodeRequest(ZADRequestError::InvalidRequest, loadingRequest_),
        false);
}

void ZADSlot::failedJavaScriptFile() {
    if (!isWaitingForAdURL()) {
        return;
    }
    didFailToRetrieveSDKCoreWithError(
        ZADRequestError::errorWithCode(ZADRequestError::NetworkError));
}

void ZADSlot::adURLRequestDidFailWithError(const std::shared_ptr<NSError>& error) {
    if (!isWaitingForAdURL()) {
        return;
    }
    didFailToReceiveAdWithErrorShouldCancelPendingActions(error, false);
}

void ZADSlot::adFetcherDidFetchAd(ZADAdFetcher& fetcher, const std::shared_ptr<ZADAd>& ad) {
    if (&fetcher != adFetcher_.get()) {
        return; // a fetch this slot has moved on from
    }
    didFetchAdContent();
    processAdResponse(ad);
}

void ZADSlot::adFetcherDidFailToFetchAdWithErrorResponseCode(ZADAdFetcher& fetcher,
                                                             const std::shared_ptr<ZADAd>& ad,
                                                             const std::shared_ptr<NSError>& error,
                                                             long responseCode) {
    if (&fetcher != adFetcher_.get()) {
        return;
    }
    // The failed response's own refresh rate holds, unset (0) included; an invalid
    // response keeps the slot's.
    if (ad && !(error && error->code() == ZADRequestError::ReceivedInvalidResponse)) {
        reloadTimer_->setInterval(ad->reloadInterval());
    }
    didFailToReceiveAdWithErrorShouldCancelPendingActions(error, false);
}

void ZADSlot::resetRequestState() {
    cancelFetch();
    if (auto handler = ad_ ? ad_->MRAIDEventHandler() : nullptr) {
        handler->MRAIDAdDidUnload();
    }
    ad_.reset();
    resetState();
}

void ZADSlot::cancelFetch() {
    if (auto fetcher = std::exchange(adFetcher_, nullptr)) {
        fetcher->cancel();
    }
}

void ZADSlot::processAdResponse(const std::shared_ptr<ZADAd>& ad) {
    const uint64_t type = ad->responseType();
    if (auto recorder = adLoadActionTimeRecorder();
        recorder && (type == ZADAd::HTML || type == ZADAd::CustomRendering)) {
        recorder->endTimingVariableWithName("arf_ios");
        recorder->endTimingVariableWithName("nwl_ios");
        recorder->startTimingVariableWithName("awr_ios");
    }
    // The old ad's active-view reporting, swipe and store sheet end with it.
    activeView_->finishActiveViewReporting();
    if (swipeToViewController_) {
        swipeToViewController_->unscheduleSwipeToViewControllerChecker();
        swipeToViewController_->dropStoreProductViewController();
    }
    disableSwipeToViewController();
    switch (type) {
    case ZADAd::HTML:
    case ZADAd::Native:
        processStandardAdResponse(ad);
        return;
    case ZADAd::Mediation:
        processMediationAdResponse(ad);
        return;
    case ZADAd::CustomRendering:
        processCustomRenderingAdResponse(ad);
        return;
    default:
        didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCode(ZADRequestError::ReceivedInvalidResponse), false);
    }
}

void ZADSlot::processMediationAdResponse(const std::shared_ptr<ZADAd>& ad) {
    if (auto responseDelegate = adResponseDelegate()) {
        std::shared_ptr<NSError> error;
        const bool process =
            responseDelegate->slotShouldProcessMediatedAdResponseError(*this, ad, error);
        if (!goesOnAfterResponseDelegate(process, error)) {
            return;
        }
    }
    // Without a mediation layer, the answer is one no format can mediate.
    if (!ad->mediationDelegate() || !mediationManager_) {
        didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::MediationDataError,
                                                        kMediationUnavailable),
            false);
        return;
    }
    willProcessMediationResponse();
    mediationManager_->processMediationAdResponse(ad);
}

bool ZADSlot::goesOnAfterResponseDelegate(bool process, const std::shared_ptr<NSError>& error) {
    if (error) {
        didFailToReceiveAdWithErrorShouldCancelPendingActions(error, false);
        return false;
    }
    if (!process) {
        didReceiveValidAd(); // the delegate has taken the answer
        recordReceived(" (taken by the response delegate)");
        return false;
    }
    return true;
}

void ZADSlot::willProcessMediationResponse() {
    if (loadingAd_) {
        loadingAd_->statistics()->setObjectForKeyedSubscript(PlistValue(true), "ismediation");
    }
    setState(Fetching);
}

bool ZADSlot::changeAdTypeTo(const std::shared_ptr<ZADAdType>& adType) {
    if (!adType || adType_->isInterstitial() || adType->isInterstitial() || !mediationManager_) {
        return false;
    }
    return mediationManager_->changeAdTypeTo(adType);
}

std::optional<std::string> ZADSlot::adNetworkClassName() const {
    if (state() != ValidAd) {
        return std::nullopt;
    }
    if (!isMediating()) {
        return kOwnNetworkAdapterName;
    }
    return mediationManager_ ? mediationManager_->winningAdapterClassName() : std::nullopt;
}

void ZADSlot::presentMediatedInterstitialFromRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    if (isMediating() && adType_->isInterstitial() && mediationManager_) {
        mediationManager_->presentInterstitialFromRootViewController(root);
    }
}

std::shared_ptr<UIViewController> ZADSlot::viewControllerForPresentingModalView() const {
    auto delegate = slotDelegate();
    return delegate ? delegate->rootViewController() : nullptr;
}

void ZADSlot::processStandardAdResponse(const std::shared_ptr<ZADAd>& ad) {
    if (auto responseDelegate = adResponseDelegate()) {
        std::shared_ptr<NSError> error;
        const bool process = responseDelegate->slotShouldProcessAdResponseError(*this, ad, error);
        if (!goesOnAfterResponseDelegate(process, error)) {
            return;
        }
    }
    if (!adView_) {
        return; // invalidated by a delegate meanwhile: nothing to render in, nothing to tell
    }
    loadingAd_ = ad;
    setReloadInterval(ad->reloadInterval());
    scheduleAdReloadTimer();
    if (const auto& announced = ad->customAdSizeString()) {
        // An interstitial fills its screen whatever the server says.
        newAdSize_ = adType_->isInterstitial() ? CGSizeZero : ZADAdSizeFromString(*announced);
    }
    adView_->setScrollEnabled(ad->isScrollEnabled());
    const std::string html = NSString::stringByTrimmingWhitespaceAndNewlines(ad->adHTML());
    if (html.empty()) {
        didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCodeRequest(ZADRequestError::NoFill, loadingRequest_), false);
        return;
    }
    adView_->setAdDebugDialogString(ad->debugDialogString());
    // A network's script page before may never have finished; its delegate would hold
    // back this page's finish until the render deadline.
    if (adViewDelegate_ != ordinaryAdViewDelegate_ && ordinaryAdViewDelegate_) {
        adViewDelegate_ = ordinaryAdViewDelegate_;
        adView_->setWebViewDelegate(adViewDelegate_);
    }
    adViewDelegate_->setAutoClickProtection(ad->autoClickProtection());
    willLoadAdHTMLInWebView();
    adView_->loadHTMLStringBaseURL(html, ad->adBaseURL());
    setViewForAdUsingView(adView_->view());
}

void ZADSlot::loadAdNetworkJavaScriptRequest(const std::shared_ptr<ZADAd>& ad) {
    if (!adView_) {
        return; // invalidated: nothing to render in, nothing to tell
    }
    // A page of white space alone would paint nothing and only fail at the rendered
    // check's end, some 20 s later.
    const std::string html = NSString::stringByTrimmingWhitespaceAndNewlines(ad->adHTML());
    if (html.empty()) {
        didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::NetworkError,
                                                        kEmptyAdNetworkHTML),
            true);
        scheduleAdReloadTimer();
        return;
    }
    if (auto delegate = ZADSlotWebViewDelegate::makeAdNetworkJavaScriptDelegate(
            *adView_, self<ZADSlot>(), ad->adNetworkPassbackURL())) {
        adViewDelegate_ = std::move(delegate);
    }
    adViewDelegate_->setAutoClickProtection(ad->autoClickProtection());
    adView_->loadHTMLStringBaseURL(html, ad->adBaseURL());
    // The owner shows the ad view (an earlier mediated ad may have taken its place): a page
    // outside any window is never painted, and so could never count as rendered.
    setViewForAdUsingView(adView_->view());
    // The state stays fetching until the page has loaded; the load ends all the same.
    renderDeadline_.startWithIntervalAction(
        kRenderDeadline, weakAction(self<ZADSlot>(), &ZADSlot::renderDeadlineDidPass));
}

void ZADSlot::setViewForAdUsingView(const std::shared_ptr<UIView>& view) {
    auto delegate = slotDelegate();
    if (delegate) {
        delegate->slotDidReceiveAdView(*this, view);
    }
    // The size the ad announced is taken once, if at all.
    const CGSize announced = std::exchange(newAdSize_, CGSizeZero);
    if (announced == CGSizeZero || !delegate) {
        return;
    }
    const ZADAdSize adSize = ZADAdSizeMakeFromSize(announced);
    const auto validSizes = delegate->validAdSizes();
    if (!validSizes || !ZADSlotRequestParameters::validateAdResponseWithAdSizeAndValidAdSizes(
                           adSize, *validSizes)) {
        return;
    }
    if (ZADAdSizeGetCGSize(adType_->adSize()) != announced) {
        delegate->slotWillResizeToAdSize(*this, adSize);
    }
    delegate->setAdSizeAndReload(adSize, false);
    if (adView_ && view == adView_->view()) {
        if (const auto bounds = delegate->bounds()) {
            view->setFrame(*bounds);
        }
    }
}

void ZADSlot::processCustomRenderingAdResponse(const std::shared_ptr<ZADAd>& ad) {
    reloadTimer_->setReloadable(false);
    deactivateReloadTimer();
    pendingCustomRenderingAd_ = ad;
    if (placement()) {
        renderPendingCustomRenderingAd();
    }
}

void ZADSlot::setPlacement(const std::shared_ptr<NSObject>& placement) {
    const bool moved = placement_.lock() != placement;
    placement_ = placement;
    // The page's messages that waited for a placement are offered again.
    if (moved && adView_) {
        adView_->didMoveToPlacement(placement);
    }
    if (placement && pendingCustomRenderingAd_) {
        renderPendingCustomRenderingAd();
    }
}

void ZADSlot::enableSwipeToViewController() {
    if (swipeToViewController_) {
        swipeToViewController_->enableSwipeToViewController();
    }
}

void ZADSlot::disableSwipeToViewController() {
    if (swipeToViewController_) {
        swipeToViewController_->disableSwipeToViewController();
    }
}

bool ZADSlot::swipeToViewControllerEnabled() const {
    return swipeToViewController_ && swipeToViewController_->swipeToViewControllerEnabled();
}

void ZADSlot::renderPendingCustomRenderingAd() {
    auto shown = ad_;
    finishedLoadingAdResponse(std::exchange(pendingCustomRenderingAd_, nullptr));
    std::shared_ptr<NSError> error;
    auto delegate = slotDelegate();
    const auto rendered =
        delegate ? delegate->slotNotifyPublisherToRenderCustomRenderingAdError(*this, error)
                 : std::nullopt;
    if (rendered.value_or(false)) {
        recordReceived(" (custom rendering)"); // the owner reports the rendered ad
        return;
    }
    ad_ = shown;
    // The load has ended: left in the fetching state the slot would refuse every later load.
    setState(Failed);
    adFailedToReceiveContentWithError(
        error ? error
              : ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::InvalidArgument,
                                                            kCustomRenderingRefused));
}

void ZADSlot::updateContentSize(const CGSize& size) {
    const auto& subject = ad_ ? ad_ : loadingAd_;
    CGSize reported = size;
    if (subject && !subject->isFluid()) {
        reported = ZADAdSizeFromString(subject->customAdSizeString().value_or(""));
    }
    if (auto delegate = slotDelegate()) {
        delegate->slotContentSizeDidChange(*this, reported);
    }
}

bool ZADSlot::isMediating() const {
    return ad_ && ad_->responseType() == ZADAd::Mediation;
}

void ZADSlot::finishedLoadingAdResponse(const std::shared_ptr<ZADAd>& ad) {
    ad_ = ad;
    loadingAd_.reset();
    tracking_->adWillBeShown();
    activeView_->finishActiveViewReporting();
}

void ZADSlot::setAdTypeAndReloadRequest(const std::shared_ptr<ZADAdType>& adType, bool reload) {
    if (!adType || adType->isEqual(*adType_)) {
        return;
    }
    adType_ = adType;
    if (adView_ && newAdSize_ == CGSizeZero && reload) {
        adView_->view()->setHidden(true);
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
    if (!reload) {
        return;
    }
    if (isMakingRequest()) {
        cancelPendingActions();
    }
    if (slotHasAttemptedAnAdRequestAtLeastOnce_) {
        loadNextRequestWithAutoRefresh(false);
    }
}

// The reload timer.

void ZADSlot::scheduleAdReloadTimer() {
    reloadTimer_->scheduleIfAllowed(slotHasAttemptedAnAdRequestAtLeastOnce_);
}

void ZADSlot::deactivateReloadTimer() {
    reloadTimer_->stop();
}

bool ZADSlot::isReloadTimerScheduled() const {
    return reloadTimer_->isScheduled();
}

double ZADSlot::reloadInterval() const {
    return reloadTimer_->interval();
}

void ZADSlot::setReloadInterval(double seconds) {
    reloadTimer_->setInterval(seconds);
}

bool ZADSlot::reloadable() const {
    return reloadTimer_->reloadable();
}

void ZADSlot::setReloadable(bool reloadable) {
    reloadTimer_->setReloadable(reloadable);
}

void ZADSlot::reloadCurrentRequest() {
    if (!reloadable()) {
        return;
    }
    auto delegate = slotDelegate();
    if (delegate && delegate->slotShouldReloadCurrentRequest(*this).value_or(false)) {
        loadNextRequestWithAutoRefresh(true);
    } else {
        scheduleAdReloadTimer(); // try again one period later
    }
}

void ZADSlot::appWillBecomeInactive() {
    deactivateReloadTimer();
    activeView_->sampleMonitor();
}

void ZADSlot::appDidBecomeActive() {
    scheduleAdReloadTimer();
    activeView_->sampleMonitor();
}

void ZADSlot::adWillPresentFullScreen() {
    deactivateReloadTimer();
    // The ad's video does not play on behind a full-screen screen, its own or another's.
    if (adView_ && adView_->view()->window()) {
        adView_->pauseVideo();
    }
}

void ZADSlot::adDidRelinquishFullScreen() {
    scheduleAdReloadTimer();
}

// Ending.

void ZADSlot::cancelLoad() {
    if (mediationManager_) {
        mediationManager_->cancel();
    }
    cancelFetch();
    loadingAd_.reset();
    resetState();
    MRAIDBridge_->releaseInterception();
}

void ZADSlot::cancelPendingActions() {
    deactivateReloadTimer();
    cancelLoad();
}

void ZADSlot::cancelPendingAndFutureActions() {
    cancelPendingActions();
    slotDelegate_.reset();
    setReloadable(false);
    invalidateState();
}

void ZADSlot::invalidate() {
    // A fetch under way would answer into a slot with no ad view.
    cancelFetch();
    adViewDelegate_.reset();
    ordinaryAdViewDelegate_.reset();
    if (auto adView = std::exchange(adView_, nullptr)) {
        adView->clearDelegate();
        ZADRunOnMainThread([view = adView->view()] { view->removeFromSuperview(); });
    }
    invalidateState();
}

// States.

void ZADSlot::setState(State state) {
    MRAIDBridge_->switchInterceptor(loadState_.moveTo(state));
    if (this->state() != Rendering) {
        renderDeadline_.stop();
    }
}

void ZADSlot::willRequestAdURL() {
    setState(RequestingAdURL);
    setRequestID({}); // until the controller numbers this load's ask
    applicationStatistics_ =
        ZADApplication::sharedInstance()->nextRequestStatisticsDictionaryForSlot(false);
}

void ZADSlot::didFailToRetrieveSDKCoreWithError(const std::shared_ptr<NSError>& error) {
    setState(SDKCoreFailed);
    adFailedToReceiveContentWithError(error);
}

void ZADSlot::didReceiveAdURL() {
    setState(ReceivedAdURL);
}

void ZADSlot::willFetchAdContent() {
    setState(Fetching);
    if (!loadingAd_) {
        return;
    }
    // Which request the ad answers and when its fetch began.
    const auto& statistics = loadingAd_->statistics();
    const auto now = static_cast<long long>(ZADMonotonicTimeInMilliseconds());
    const auto requested = applicationStatistics_.find("currts");
    statistics->setObjectForKeyedSubscript(
        requested != applicationStatistics_.end() ? requested->second : PlistValue(now), "treq");
    statistics->setObjectForKeyedSubscript(PlistValue(now), "tfetch");
    if (!adUnitID_.empty()) {
        statistics->setObjectForKeyedSubscript(PlistValue(adUnitID_), "slotid");
    }
    if (auto sequence = applicationStatistics_.find("seq_num");
        sequence != applicationStatistics_.end()) {
        statistics->setObjectForKeyedSubscript(sequence->second, "seq_num");
    }
}

void ZADSlot::didFetchAdContent() {
    if (loadingAd_) {
        loadingAd_->statistics()->setObjectForKeyedSubscript(
            PlistValue(static_cast<long long>(ZADMonotonicTimeInMilliseconds())), "tresponse");
    }
    // An answer came: the server's buffering counts start again.
    auto statistics = ZADApplication::sharedInstance()->statistics();
    for (const char* key : {"oar", "bas_on", "bas_off"}) {
        statistics->setObjectForKeyedSubscript(PlistValue(0), key);
    }
}

void ZADSlot::didFailToReceiveAdWithErrorShouldCancelPendingActions(
    const std::shared_ptr<NSError>& error, bool cancelPendingActionsToo) {
    if (cancelPendingActionsToo) {
        cancelPendingActions();
    }
    if (auto recorder = adLoadActionTimeRecorder()) {
        recorder->cancelTimingVariableWithName("awr_ios");
        recorder->cancelTimingVariableWithName("ttc_ios");
        const auto reported =
            error ? error : ZADRequestError::errorWithCode(ZADRequestError::InternalError);
        recorder->setCustomizedParameterValueForKey(reported->localizedDescription(), "rqe");
    }
    sendCSIAdLoadTimings();
    setState(Failed);
    loadingAd_.reset();
    returnPendingAdStatistics();
    adFailedToReceiveContentWithError(error);
}

void ZADSlot::sendCSIAdLoadTimings() {
    if (auto recorder = adLoadActionTimeRecorder()) {
        reportLoadLatency(*recorder);
    }
}

void ZADSlot::didReceiveValidAd() {
    if (auto recorder = adLoadActionTimeRecorder()) {
        recorder->endTimingVariableWithName("awr_ios");
        recorder->endTimingVariableWithName("ttc_ios");
    }
    sendCSIAdLoadTimings();
    pendingAdStatistics_.clear(); // they went with the request
    setState(ValidAd);
}

void ZADSlot::willStartAdRendering() {
    setState(Rendering);
    renderDeadline_.startWithIntervalAction(
        kRenderDeadline, weakAction(self<ZADSlot>(), &ZADSlot::renderDeadlineDidPass));
}

void ZADSlot::renderDeadlineDidPass() {
    // Fetching: a network's script page still loading (any other fetch stops the deadline).
    if (state() != Rendering && state() != Fetching) {
        return;
    }
    didFailToReceiveAdWithErrorShouldCancelPendingActions(
        ZADRequestError::errorWithCodeRequest(ZADRequestError::Timeout, loadingRequest_), false);
    // Stopped once the load is over, so that the failure a stop may bring from the page
    // is not told again; a next load puts no page in the view before its fetch answers.
    if (adView_) {
        adView_->stopLoading();
    }
}

void ZADSlot::willLoadAdHTMLInWebView() {
    willStartAdRendering();
    // The new page's own scripts run before it has finished loading: a touch of the ad
    // before must not pass them as the user's.
    if (adView_) {
        adView_->setTouched(false);
    }
}

void ZADSlot::didLoadAdHTMLInWebView() {
    auto loaded = loadingAd_;
    finishedLoadingAdResponse(loaded);
    // A touch of an earlier ad must not make this one's navigations clicks.
    if (adView_) {
        adView_->setTouched(false);
    }
    timeLastLoaded_ = ZADMonotonicTimeInMilliseconds();
    // Telling the application puts the ad's statistics on the next request.
    if (loaded) {
        loaded->statistics()->setObjectForKeyShouldNotifyDelegate(
            PlistValue(static_cast<long long>(timeLastLoaded_)), "tload", true);
    }
    MRAIDBridge_->postVolumeNotification();
}

void ZADSlot::resetState() {
    setState(Idle);
}

void ZADSlot::invalidateState() {
    setState(Invalidated);
    MRAIDBridge_->releaseInterception();
}

// Ad events.

void ZADSlot::adFailedToReceiveContentWithError(const std::shared_ptr<NSError>& error) {
    // No error given is the internal error, whichever road the failure came by.
    const auto reported =
        error ? error : ZADRequestError::errorWithCode(ZADRequestError::InternalError);
    EventLog::record("ad", "failed " + adUnitID_ + ": error " + std::to_string(reported->code()) +
                               " " + reported->localizedDescription());
    if (auto delegate = adLoadDelegate()) {
        delegate->slotDidFailToLoadAdContentWithError(*this, reported);
    }
}

void ZADSlot::recordReceived(const std::string& how) const {
    EventLog::record("ad", "received " + adUnitID_ + " " + adTypeLogName() + how);
}

void ZADSlot::adFinishedLoadingContent() {
    recordReceived({});
    tracking_->startImpressionMonitoring();
    if (swipeToViewController_ && ad_ && ad_->swipeToViewControllerConfigurations()) {
        swipeToViewController_->scheduleSwipeToViewControllerChecker();
    }
    if (auto delegate = adLoadDelegate()) {
        delegate->slotFinishedLoadingAdContent(*this);
    }
}

std::string ZADSlot::adTypeLogName() const {
    if (adType_->isInterstitial()) {
        return "interstitial";
    }
    const CGSize size = ZADAdSizeGetCGSize(adType_->adSize());
    const auto side = [](CGFloat value) {
        return std::to_string(static_cast<long long>(std::llround(value)));
    };
    return "banner " + side(size.width) + "x" + side(size.height);
}

std::string ZADSlot::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">\nad unit ID:" + adUnitID_;
}

bool ZADSlot::shouldChangeAudioSessionCategoryTo(const std::string& category) {
    auto delegate = slotDelegate();
    return !delegate ||
           delegate->slotShouldChangeAudioSessionCategoryTo(*this, category).value_or(true);
}

// Impressions and clicks.

void ZADSlot::didMakeAdImpression() {
    tracking_->didMakeAdImpression();
}

void ZADSlot::pingClickURLs() {
    tracking_->pingClickURLs();
}

void ZADSlot::adWasClicked() {
    tracking_->adWasClicked();
}

void ZADSlot::willLeaveAppDueToClick() {
    tracking_->willLeaveAppDueToClick();
}

void ZADSlot::adWillLeaveApplication() {
    tracking_->adWillLeaveApplication();
}

void ZADSlot::adWillPresentScreen() {
    tracking_->adWillPresentScreen();
}

void ZADSlot::adWillDismissScreen() {
    tracking_->adWillDismissScreen();
}

void ZADSlot::adDidDismissScreen() {
    tracking_->adDidDismissScreen();
}

std::shared_ptr<NSURL> ZADSlot::gestureClickURLWithURL(const std::shared_ptr<NSURL>& URL) {
    return tracking_->gestureClickURLWithURL(URL);
}

// Where the ad is seen, and its active view.

void ZADSlot::bannerDidMoveToWindow(const std::shared_ptr<UIWindow>& window) {
    activeView_->bannerDidMoveToWindow(window);
}

void ZADSlot::interstitialViewWillAppear() {
    activeView_->interstitialViewWillAppear();
}

void ZADSlot::interstitialViewWillDisappear() {
    activeView_->interstitialViewWillDisappear();
}

void ZADSlot::finishActiveViewReporting() {
    activeView_->finishActiveViewReporting();
}

const std::shared_ptr<ZADActiveViewMonitor>& ZADSlot::activeViewMonitor() const {
    return activeView_->activeViewMonitor();
}

const std::shared_ptr<ZADSDKCorePage>& ZADSlot::SDKCoreWebView() const {
    return activeView_->SDKCoreWebView();
}

// MRAID.

bool ZADSlot::isMRAIDEnabled() const {
    return MRAIDBridge_->isMRAIDEnabled();
}

void ZADSlot::notifyOrientationToMRAIDCreative() {
    MRAIDBridge_->notifyOrientationToMRAIDCreative();
}

bool ZADSlot::monitoredViewVisible() const {
    return MRAIDBridge_->monitoredViewVisible();
}
