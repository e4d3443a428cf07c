#include "ads/core/ZADSlot.h"

#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/base/NSTimer+ZADWeakTargetAdditions.h"
#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADAbsoluteTime.h"
#include "ads/base/ZADAdServer.h"
#include "ads/base/ZADLogger.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADBannerAd.h"
#include "ads/core/ZADInterstitialAd.h"
#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/core/ZADRequest.h"
#include "ads/core/ZADRequestError.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSDKCorePage.h"
#include "ads/core/ZADSlotAdEventDelegate.h"
#include "ads/core/ZADSlotAdKeyDelegate.h"
#include "ads/core/ZADSlotAdLoadDelegate.h"
#include "ads/core/ZADSlotAdResponseDelegate.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/ZADTokenDispenser.h"
#include "ads/render/ZADAdView.h"
#include "ads/render/ZADBannerAdViewDelegate.h"
#include "ads/render/ZADNotification.h"
#include "ads/render/ZADOpener.h"
#include "ads/signals/ZADActiveViewMonitor.h"
#include "ads/signals/ZADAdViewActiveViewReporter.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADImpressionMonitor.h"
#include "ads/signals/ZADSlotStatistics.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/NSValue.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/WeakAction.h"

#include <strings.h>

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
constexpr const char* kMediationUnavailable = "Current class not set up for processing mediation.";
constexpr const char* kCreativeOrientationChanged = "zad_slot_creative_orientation_changed";
// Where the server may name the domains of its click URLs.
constexpr const char* kAdServerDomainsKey = "/zivido/ads/as_domains";

// The domains the ad server answers on when the server names none: the one this engine is
// set to, and our own.
std::vector<std::string> builtInAdServerDomains() {
    std::vector<std::string> domains{"mixphotos.example"};
    if (auto server = NSURL::URLWithString(ZADAdServer::baseURL());
        server && !server->host().empty()) {
        domains.push_back(server->host());
    }
    return domains;
}

// Whether the host is the domain or lies under it: whole labels only, so that
// "evil-zivido.test" is not taken for "zivido.test".
bool hostIsInDomain(const std::string& host, std::string domain) {
    domain = NSString::stringByTrimmingWhitespaceAndNewlines(domain);
    if (domain.starts_with(".")) {
        domain.erase(0, 1);
    }
    if (domain.empty() || host.size() < domain.size() ||
        strcasecmp(host.c_str() + host.size() - domain.size(), domain.c_str()) != 0) {
        return false;
    }
    return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

// {"width", "height", "x", "y"} of the standardised rectangle.
PlistValue::Dictionary positionDictionary(const CGRect& rect) {
    const CGRect standard = CGRectStandardize(rect);
    return {{"width", PlistValue(standard.size.width)},
            {"height", PlistValue(standard.size.height)},
            {"x", PlistValue(standard.origin.x)},
            {"y", PlistValue(standard.origin.y)}};
}

CGRect offsetBy(const CGRect& rect, const CGPoint& origin) {
    return CGRectOffset(rect, -origin.x, -origin.y);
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
    slotStats_ = ZADSlotStatistics::init();
    adView_ = ZADAdView::initWithFrame(frame);
    adView_->activeViewReporter()->setObserver(
        std::static_pointer_cast<ZADAdViewActiveViewMonitoring>(self<ZADSlot>()));
    adViewDelegate_ = ZADBannerAdViewDelegate::initWithSlot(self<ZADSlot>());
    adView_->setDelegate(adViewDelegate_);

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
    observe(ZADMobileAdsApplicationVolumeDidChangeNotification,
            &ZADSlot::applicationVolumeDidChange);
    activeViewMonitoredView_ = adView_;
}

ZADSlot::~ZADSlot() {
    returnPendingAdStatistics();
    cancelFetch();
    deactivateReloadTimer();
    // A borrowed core page only knows this slot weakly; the owner finishes the reporting
    // before it lets the slot go. No shared object is asked here: the slot may go at the
    // process's exit, after them.
    // The notification centre forgets an observer once it has gone; the ad view is let go
    // as invalidate does.
    if (adView_) {
        adView_->setDelegate({});
        ZADRunOnMainThread([adView = adView_] { adView->removeFromSuperview(); });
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
    ZADDevice::sharedInstance()->updateDynamicParameters();
    slotHasAttemptedAnAdRequestAtLeastOnce_ = true;
    if (!shouldMakeRequest(nextRequest_)) {
        return;
    }
    cancelLoad();
    auto recorder = ZADCSITimeRecorder::initWithAction(kLoadAction);
    recorder->startTimingVariableWithName("arf_ios");
    recorder->startTimingVariableWithName("ttc_ios");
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
    if (state_ == Invalidated) {
        return false;
    }
    auto application = ZADApplication::sharedInstance();
    if (!application->backgroundLoadingEnabled() && !application->active()) {
        return false;
    }
    return ZADDevice::sharedInstance()->OSIsSupported();
}

bool ZADSlot::isMakingRequest() const {
    return state_ >= RequestingAdURL && state_ <= Rendering;
}

void ZADSlot::requestAdFromExtrasOrCore() {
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
    if (const auto ready = value("_ad").dictionary()) {
        std::shared_ptr<ZADAd> ad;
        if (adType_->isInterstitial()) {
            ad = ZADInterstitialAd::initWithDictionary(*ready);
        } else {
            ad = ZADBannerAd::initWithDictionary(*ready);
        }
        const auto headers = value("_adHeaders").dictionary();
        loadAdHeaders(withOrientation(ad), headers ? *headers : PlistValue::Dictionary{});
        return;
    }
    const auto requestURL = value("_requestUrl").string();
    if (auto url = requestURL ? NSURL::URLWithString(*requestURL) : nullptr) {
        ZADMRAIDInterceptor::allow();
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
    return adType_->isInterstitial() ? kInterstitialAd : kBannerAd;
}

void ZADSlot::setAdUnitID(std::string adUnitID) {
    adUnitID_ = std::move(adUnitID);
    slotStats_->setIdentifier(adUnitID_);
}

std::optional<PlistValue::Dictionary> ZADSlot::requestParameters() {
    PlistValue::Dictionary parameters;
    if (loadingRequest_) {
        parameters = loadingRequest_->parameters();
    }
    PlistValue::Dictionary signals;
    if (!applicationStatistics_.empty()) {
        signals["app"] = applicationStatistics_;
    }
    if (auto statistics = slotStats_->statistics(); !statistics.empty()) {
        signals["slots"] = std::move(statistics);
    }
    if (loadingRequest_ && loadingRequest_->privateMediationExtras() &&
        !loadingRequest_->privateMediationExtras()->empty()) {
        signals["request"] = *loadingRequest_->privateMediationExtras();
    }
    // Statistics an earlier ask of this slot took and did not send go back first, so that
    // none is lost when a load is asked for again.
    returnPendingAdStatistics();
    pendingAdStatistics_ = ZADApplication::sharedInstance()->pendingAdStatistics();
    if (!pendingAdStatistics_.empty()) {
        PlistValue::Array ads;
        for (const auto& statistics : pendingAdStatistics_) {
            ads.emplace_back(statistics->dictionary());
        }
        signals["ads"] = std::move(ads);
    }
    if (!signals.empty()) {
        parameters["quality_signals"] = std::move(signals);
    }
    if (!adUnitID_.empty()) {
        parameters["slotname"] = PlistValue(adUnitID_);
    }
    addSizeParameters(parameters);
    const ZADAdSize size = adType_->adSize();
    if (ZADAdSizeIsFullWidth(size)) {
        parameters["smart_w"] = PlistValue("full");
        if (ZADAdSizeIsSmartBanner(size)) {
            parameters["smart_h"] = PlistValue("auto");
        }
    }
    if (auto id = requestID(); !id.empty()) {
        parameters["request_id"] = PlistValue(std::move(id));
    }
    if (auto delegate = slotDelegate()) {
        if (auto position = delegate->coordinatesOfContentInScreen(*UIScreen::mainScreen())) {
            parameters["ad_pos"] = std::move(*position);
        }
    }
    if (manualImpressionsEnabled_) {
        parameters["d_imp_hdr"] = PlistValue("1");
    }
    auto defaults = NSUserDefaults::standardUserDefaults();
    const PlistValue useHTTPS = defaults->objectForKey("/zivido/ads/use_https");
    if (useHTTPS.isNull() || useHTTPS.boolValue()) {
        parameters["force_https"] = PlistValue("1");
    }
    // Without content hashing there is no fresh fingerprint: the one saved last is sent.
    if (const PlistValue fingerprint =
            defaults->objectForKey("/zivido/ads/content_url_fingerprint");
        fingerprint.string()) {
        parameters["content_info"] =
            PlistValue::Dictionary{{"fingerprint", fingerprint}, {"v", PlistValue(1)}};
    }
    if (auto token = ZADTokenDispenser::token()) {
        parameters["pan"] = PlistValue::Dictionary{{"token", PlistValue(*token)}};
        parameters["force_https"] = PlistValue("1");
    }
    if (auto keyDelegate = adKeyDelegate()) {
        if (auto hierarchy = keyDelegate->viewHierarchyInformationForSlot(*this)) {
            parameters["view_hierarchy"] = std::move(*hierarchy);
        }
    }
    if (const PlistValue experiments = defaults->objectForKey("/zivido/ads/experiment_id_string");
        experiments.string()) {
        parameters["eid"] = experiments;
    }
    if (PlistValue(defaults->stringForKey("/zivido/ads/prefetch_enabled")).boolValue()) {
        parameters["_forcePrefetch"] = PlistValue("1");
    }
    return parameters;
}

void ZADSlot::addSizeParameters(PlistValue::Dictionary& parameters) {
    if (adType_->isInterstitial()) {
        parameters["format"] = PlistValue("interstitial_mb");
        return;
    }
    const ZADAdSize size = adType_->adSize();
    auto delegate = slotDelegate();
    if (ZADAdSizeIsFluid(size)) {
        parameters["format"] = PlistValue("320x50_mb");
        parameters["fluid"] = PlistValue("height");
    } else if (auto sizes = delegate ? delegate->validAdSizes() : std::nullopt) {
        // Only an owner that lists its sizes names them; the server takes the others'
        // size from the frame.
        if (auto text = multipleAdSizeParameterFromSizes(*sizes); !text.empty()) {
            parameters["sz"] = PlistValue(std::move(text));
        }
    }
    const auto rectangle = [](const CGRect& rect) {
        const CGRect standard = CGRectStandardize(rect);
        return PlistValue(PlistValue::Dictionary{{"x", PlistValue(standard.origin.x)},
                                                 {"y", PlistValue(standard.origin.y)},
                                                 {"w", PlistValue(standard.size.width)},
                                                 {"h", PlistValue(standard.size.height)}});
    };
    auto frame = delegate ? delegate->frame() : std::nullopt;
    auto bounds = delegate ? delegate->bounds() : std::nullopt;
    parameters["ad_frame"] = rectangle(frame.value_or(adView_->frame()));
    parameters["ad_bounds"] = rectangle(bounds.value_or(adView_->bounds()));
}

std::string
ZADSlot::multipleAdSizeParameterFromSizes(const std::vector<std::shared_ptr<NSValue>>& sizes) {
    std::string joined;
    for (const auto& value : sizes) {
        const ZADAdSize size = ZADAdSizeFromValue(value);
        if (ZADAdSizeIsEqual(size, kZADAdSizeInvalid)) {
            continue;
        }
        const CGSize resolved = ZADAdSizeGetCGSize(size);
        if (!joined.empty()) {
            joined += '|';
        }
        joined += std::to_string(static_cast<unsigned long>(resolved.width)) + "x" +
                  std::to_string(static_cast<unsigned long>(resolved.height));
    }
    return joined;
}

void ZADSlot::returnPendingAdStatistics() {
    if (!pendingAdStatistics_.empty()) {
        ZADApplication::sharedInstance()->didNotSendAdStatistics(pendingAdStatistics_);
        pendingAdStatistics_.clear();
    }
}

bool ZADSlot::isWaitingForAdURL() const {
    return state_ == RequestingAdURL;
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
    if (!isWaitingForAdURL() && state_ != ReceivedAdURL) {
        return;
    }
    resetRequestState();
    loadingAd_ = ad;
    willFetchAdContent();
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
        reloadInterval_ = ad->reloadInterval();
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
    // The old ad's active-view reporting and swipe end with it.
    finishActiveViewReporting();
    disableSwipeToViewController();
    switch (type) {
    case ZADAd::HTML:
    case ZADAd::Native:
        processStandardAdResponse(ad);
        return;
    case ZADAd::Mediation:
        // No mediation layer takes the answer yet: as for an ad no format can mediate.
        didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::MediationDataError,
                                                        kMediationUnavailable),
            false);
        return;
    case ZADAd::CustomRendering:
        processCustomRenderingAdResponse(ad);
        return;
    default:
        didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCode(ZADRequestError::ReceivedInvalidResponse), false);
    }
}

void ZADSlot::processStandardAdResponse(const std::shared_ptr<ZADAd>& ad) {
    if (auto responseDelegate = adResponseDelegate()) {
        std::shared_ptr<NSError> error;
        const bool process = responseDelegate->slotShouldProcessAdResponseError(*this, ad, error);
        if (error) {
            didFailToReceiveAdWithErrorShouldCancelPendingActions(error, false);
            return;
        }
        if (!process) {
            didReceiveValidAd(); // the delegate has taken the ad
            recordReceived(" (taken by the response delegate)");
            return;
        }
    }
    if (!adView_) {
        return; // invalidated by a delegate meanwhile: nothing to render in, nothing to tell
    }
    loadingAd_ = ad;
    setReloadInterval(ad->reloadInterval());
    scheduleAdReloadTimer();
    const std::string html = NSString::stringByTrimmingWhitespaceAndNewlines(ad->adHTML());
    if (html.empty()) {
        didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCodeRequest(ZADRequestError::NoFill, loadingRequest_), false);
        return;
    }
    willLoadAdHTMLInWebView();
    adViewDelegate_->opener()->setAutoClickProtection(ad->autoClickProtection());
    adView_->loadHTMLStringBaseURL(html, ad->adBaseURL());
    setViewForAdUsingView(adView_);
}

void ZADSlot::setViewForAdUsingView(const std::shared_ptr<UIView>& view) {
    if (auto delegate = slotDelegate()) {
        delegate->slotDidReceiveAdView(*this, view);
    }
    newAdSize_ = CGSizeZero;
}

void ZADSlot::processCustomRenderingAdResponse(const std::shared_ptr<ZADAd>& ad) {
    reloadable_ = false;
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
    auto delegate = slotDelegate();
    swipeToViewControllerEnabled_ = delegate && delegate->swipeToViewControllerView();
}

void ZADSlot::disableSwipeToViewController() {
    swipeToViewControllerEnabled_ = false;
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
    viewHasMadeImpression_ = false;
    finishActiveViewReporting();
}

void ZADSlot::setAdTypeAndReloadRequest(const std::shared_ptr<ZADAdType>& adType, bool reload) {
    if (!adType || adType->isEqual(*adType_)) {
        return;
    }
    adType_ = adType;
    if (adView_ && newAdSize_ == CGSizeZero && reload) {
        adView_->setHidden(true);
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
    deactivateReloadTimer();
    if (!reloadable_ || !slotHasAttemptedAnAdRequestAtLeastOnce_ || reloadInterval_ <= 0) {
        return;
    }
    reloadTimer_ = ZADWeakTargetAdditions::zad_scheduledTimerWithTimeIntervalRepeatsToleranceBlock(
        reloadInterval_, false, 0, weakCall(weakSelf<ZADSlot>(), [](ZADSlot& self, auto&&...) {
            self.reloadTimer_.reset();
            self.reloadCurrentRequest();
        }));
}

void ZADSlot::deactivateReloadTimer() {
    if (auto timer = std::exchange(reloadTimer_, nullptr)) {
        timer->invalidate();
    }
}

void ZADSlot::reloadCurrentRequest() {
    if (!reloadable_) {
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
    if (activeViewMonitor_) {
        activeViewMonitor_->sample();
    }
}

void ZADSlot::appDidBecomeActive() {
    scheduleAdReloadTimer();
    if (activeViewMonitor_) {
        activeViewMonitor_->sample();
    }
}

void ZADSlot::adWillPresentFullScreen() {
    deactivateReloadTimer();
}

void ZADSlot::adDidRelinquishFullScreen() {
    scheduleAdReloadTimer();
}

// Ending.

void ZADSlot::cancelLoad() {
    cancelFetch();
    loadingAd_.reset();
    resetState();
}

void ZADSlot::cancelPendingActions() {
    deactivateReloadTimer();
    cancelLoad();
}

void ZADSlot::cancelPendingAndFutureActions() {
    cancelPendingActions();
    slotDelegate_.reset();
    reloadable_ = false;
    invalidateState();
}

void ZADSlot::invalidate() {
    // A fetch under way would answer into a slot with no ad view.
    cancelFetch();
    adViewDelegate_.reset();
    if (adView_) {
        adView_->setDelegate({});
        ZADRunOnMainThread([adView = std::move(adView_)] { adView->removeFromSuperview(); });
    }
    invalidateState();
}

// States.

void ZADSlot::setState(State state) {
    if (state == state_ || state_ == Invalidated) {
        return;
    }
    const State old = state_;
    state_ = state;
    if (old == Idle && state == RequestingAdURL) {
        ZADMRAIDInterceptor::enableCanInitWithRequest();
    }
    if (state == SDKCoreFailed || state == ValidAd || state == Failed) {
        ZADMRAIDInterceptor::disableCanInitWithRequest();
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
    }
    setState(Failed);
    loadingAd_.reset();
    returnPendingAdStatistics();
    adFailedToReceiveContentWithError(error);
}

void ZADSlot::didReceiveValidAd() {
    if (auto recorder = adLoadActionTimeRecorder()) {
        recorder->endTimingVariableWithName("awr_ios");
        recorder->endTimingVariableWithName("ttc_ios");
    }
    pendingAdStatistics_.clear(); // they went with the request
    setState(ValidAd);
}

void ZADSlot::willStartAdRendering() {
    setState(Rendering);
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
    postVolumeNotification();
}

void ZADSlot::resetState() {
    setState(Idle);
}

void ZADSlot::invalidateState() {
    setState(Invalidated);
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
    startImpressionMonitoring();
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

// Impressions and clicks.

void ZADSlot::startImpressionMonitoring() {
    // An interstitial's impression is its presentation.
    if (adType_->isInterstitial() || !ad_) {
        return;
    }
    if (impressionMonitor_) {
        impressionMonitor_->setDelegate({});
    }
    impressionMonitor_ = ZADImpressionMonitor::initWithViewImpressionDefinition(
        adView_, ad_->impressionDefinition());
    impressionMonitor_->setDelegate(
        std::static_pointer_cast<ZADImpressionMonitorDelegate>(self<ZADSlot>()));
    impressionMonitor_->startMonitoring();
}

void ZADSlot::impressionMonitorDidMonitorImpression(ZADImpressionMonitor& monitor) {
    if (&monitor != impressionMonitor_.get()) {
        return;
    }
    auto done = std::exchange(impressionMonitor_, nullptr);
    done->setDelegate({});
    didMakeAdImpression();
}

void ZADSlot::didMakeAdImpression() {
    EventLog::record("ad", "impression " + adUnitID_ + " " + adTypeLogName());
    ZADApplication::sharedInstance()->statistics()->incrementNumberForKeyShouldNotifyDelegate(
        "pimp", false);
    if (ad_) {
        ad_->pingImpressionURLs();
    }
    viewHasMadeImpression_ = true;
    startActiveViewReportingIfEnabled();
}

void ZADSlot::pingManualTrackingURLs() {
    if (ad_) {
        ad_->pingManualImpressionURLs();
    }
}

void ZADSlot::pingClickURLs() {
    if (ad_) {
        ad_->pingClickURLs();
    }
    if (auto delegate = slotDelegate()) {
        delegate->slotDidReceiveAdClick(*this);
    }
}

void ZADSlot::adWasClicked() {
    ZADApplication::sharedInstance()->incrementTotalAdClickCount();
    if (!ad_) {
        return;
    }
    const auto& statistics = ad_->statistics();
    statistics->setObjectForKeyedSubscript(
        PlistValue(static_cast<long long>(ZADMonotonicTimeInMilliseconds())), "tclickcurr");
    statistics->incrementNumberForKeyShouldNotifyDelegate("pcc", true);
}

void ZADSlot::willLeaveAppDueToClick() {
    if (ad_) {
        ad_->statistics()->setObjectForKeyedSubscript(PlistValue(true), "pclb");
    }
}

void ZADSlot::adWillLeaveApplication() {
    ZADApplication::sharedInstance()->willLeaveApplicationDueToClickOnAd(
        ad_ ? ad_->statistics() : nullptr);
    if (auto delegate = adEventDelegate()) {
        delegate->slotWillLeaveApplication(*this);
    }
}

void ZADSlot::adWillPresentScreen() {
    if (auto delegate = adEventDelegate()) {
        delegate->slotWillPresentScreen(*this);
    }
}

void ZADSlot::adWillDismissScreen() {
    if (auto delegate = adEventDelegate()) {
        delegate->slotWillDismissScreen(*this);
    }
}

void ZADSlot::adDidDismissScreen() {
    if (auto delegate = adEventDelegate()) {
        delegate->slotDidDismissScreen(*this);
    }
}

std::shared_ptr<NSURL> ZADSlot::gestureClickURLWithURL(const std::shared_ptr<NSURL>& URL) {
    if (!URL || ZADNotification::isNotificationURL(URL) || URL->absoluteString() == "about:blank") {
        return URL;
    }
    if (auto ticket = ZADNSURLUtilities::zad_impressionTicket(*URL); ticket && ad_) {
        ad_->statistics()->setObjectForKeyedSubscript(PlistValue(*ticket), "pit");
    }
    // No click signal is added to the ad server's click URLs: this engine gathers none.
    return URL;
}

bool ZADSlot::isZividoAdURL(const NSURL& URL) {
    std::vector<std::string> domains;
    const std::string named =
        NSUserDefaults::standardUserDefaults()->stringForKey(kAdServerDomainsKey);
    if (!named.empty()) {
        domains = NSString::componentsSeparatedByString(named, ",");
    }
    if (std::none_of(domains.begin(), domains.end(), [](const auto& domain) {
            return !NSString::stringByTrimmingWhitespaceAndNewlines(domain).empty();
        })) {
        domains = builtInAdServerDomains();
    }
    return std::any_of(domains.begin(), domains.end(),
                       [&](const auto& domain) { return hostIsInDomain(URL.host(), domain); });
}

bool ZADSlot::shouldChangeAudioSessionCategoryTo(const std::string& category) {
    auto delegate = slotDelegate();
    return !delegate ||
           delegate->slotShouldChangeAudioSessionCategoryTo(*this, category).value_or(true);
}

void ZADSlot::applicationVolumeDidChange() {
    postVolumeNotification();
}

void ZADSlot::postVolumeNotification() {
    ZADRunOnMainThread(weakCall(weakSelf<ZADSlot>(), [](ZADSlot& self) {
        if (!self.adView_) {
            return;
        }
        auto device = ZADDevice::sharedInstance();
        device->updateDynamicParameters();
        auto application = ZADApplication::sharedInstance();
        PlistValue::Array portNames;
        for (const auto& name : device->audioRoutePortNames()) {
            portNames.emplace_back(name);
        }
        self.adView_->postJSNotificationUserInfo(
            "volume", PlistValue::Dictionary{
                          {"app_volume",
                           PlistValue(static_cast<double>(application->clampedApplicationVolume()))},
                          {"app_muted", PlistValue(application->applicationMuted() ? "1" : "0")},
                          {"device_volume", PlistValue(static_cast<double>(device->audioVolume()))},
                          {"port_names", PlistValue(std::move(portNames))}});
    }));
}

// Where the ad is seen.

void ZADSlot::bannerDidMoveToWindow(const std::shared_ptr<UIWindow>& window) {
    if (window) {
        if (activeViewMonitor_) {
            activeViewMonitor_->startMonitoring();
        }
        return;
    }
    sampleAndStopActiveViewMonitor();
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        ZADSlotDidLeaveWindowNotification, self<NSObject>());
}

void ZADSlot::interstitialViewWillAppear() {
    if (activeViewMonitor_) {
        activeViewMonitor_->startMonitoring();
    }
}

void ZADSlot::interstitialViewWillDisappear() {
    sampleAndStopActiveViewMonitor();
}

void ZADSlot::sampleAndStopActiveViewMonitor() {
    if (activeViewMonitor_) {
        activeViewMonitor_->sample();
        activeViewMonitor_->stopMonitoring();
    }
}

// Active view.

void ZADSlot::activeViewVisibilityChanged(bool visible) {
    if (!isMRAIDEnabled()) {
        return;
    }
    monitoredViewVisible_ = visible;
    // A full-screen presentation of the ad tells the creative itself.
    if (!intermission_) {
        ad_->MRAIDEventHandler()->updateVisibility(visible);
    }
}

bool ZADSlot::activeViewMonitoringStarted() {
    if (activeViewMonitor_) {
        return false;
    }
    sendActiveViewMessagesToAdView_ = true;
    startActiveViewReportingIfEnabled();
    return true;
}

void ZADSlot::activeViewMonitoringDidStop() {
    sendActiveViewMessagesToAdView_ = false;
    finishActiveViewReporting();
}

bool ZADSlot::canEnableActiveViewMonitoring() const {
    return ad_ && ad_->responseType() != ZADAd::Mediation && viewHasMadeImpression_ &&
           (ad_->activeViewConfigurations() || isMRAIDEnabled() || sendActiveViewMessagesToAdView_);
}

void ZADSlot::startActiveViewReportingIfEnabled() {
    if (!canEnableActiveViewMonitoring()) {
        return;
    }
    if (!activeViewMonitor_) {
        createActiveViewMonitor();
    }
    if (!activeViewMonitor_) {
        return;
    }
    activeViewMonitor_->sample();
    if (auto view = activeViewMonitor_->monitoredView(); view && view->window()) {
        activeViewMonitor_->startMonitoring();
    }
}

void ZADSlot::createActiveViewMonitor() {
    activeViewMonitor_ = ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
        activeViewMonitoredView_.lock(),
        adType_->isInterstitial() ? "interstitial_mb" : "banner_mb",
        ad_->activeViewConfigurations());
    if (!activeViewMonitor_) {
        return;
    }
    if (!sendActiveViewMessagesToAdView_) {
        activeViewID_ = ZADApplication::sharedInstance()->nextActiveViewID();
        const auto controller = ZADSDKCoreController::sharedInstance();
        SDKCoreWebViewLender_ = controller;
        SDKCoreWebView_ = controller->SDKCoreWebViewForActiveViewProcessing();
        if (SDKCoreWebView_) {
            SDKCoreWebView_->setActiveViewObserverForActiveViewID(
                std::static_pointer_cast<ZADActiveViewObserver>(self<ZADSlot>()), activeViewID_);
        }
    }
    activeViewMonitor_->setDelegate(
        std::static_pointer_cast<ZADActiveViewMonitorDelegate>(self<ZADSlot>()));
}

void ZADSlot::activeViewMonitorDidRefresh(ZADActiveViewMonitor& monitor) {
    if (&monitor != activeViewMonitor_.get()) {
        return;
    }
    sendActiveViewCommand(
        activeViewJSCommandWithParams(monitor.activeViewStateWithUnloadedFlag(false)));
    if (auto handler = ad_ ? ad_->MRAIDEventHandler() : nullptr) {
        if (auto view = monitor.monitoredView()) {
            handler->updatePositionFromView(*view);
        }
    }
}

std::optional<bool> ZADSlot::isMRAIDEnabledForActiveViewMonitor(ZADActiveViewMonitor& monitor) {
    return &monitor == activeViewMonitor_.get() && isMRAIDEnabled();
}

std::optional<uint64_t> ZADSlot::identifierForActiveViewMonitor(ZADActiveViewMonitor& monitor) {
    return &monitor == activeViewMonitor_.get() ? activeViewID_ : 0;
}

void ZADSlot::sendActiveViewCommand(const std::optional<std::string>& command) {
    if (!command) {
        return;
    }
    if (sendActiveViewMessagesToAdView_) {
        if (adView_) {
            adView_->executeJavaScriptAsynchronouslyFromString(*command);
        }
    } else if (SDKCoreWebView_) {
        SDKCoreWebView_->enqueueJavaScriptCommand(*command);
    }
}

void ZADSlot::unloadActiveViewMonitor() {
    if (!activeViewMonitor_) {
        return;
    }
    // Built while the monitor is still this slot's, so that the state names its unit.
    sendActiveViewCommand(
        activeViewJSCommandWithParams(activeViewMonitor_->activeViewStateWithUnloadedFlag(true)));
    auto monitor = std::exchange(activeViewMonitor_, nullptr);
    monitor->setDelegate({});
    monitor->stopMonitoring();
}

void ZADSlot::finishActiveViewReporting() {
    unloadActiveViewMonitor();
    if (auto page = std::exchange(SDKCoreWebView_, nullptr)) {
        page->removeActiveViewObserverForActiveViewID(activeViewID_);
        // Given back to the controller that lent it, while it lives: a banner going at the
        // process's exit must not make a new shared controller after the old one has gone.
        if (auto lender = std::exchange(SDKCoreWebViewLender_, {}).lock()) {
            lender->finishedUsingSDKCoreWebViewForActiveViewProcessing(page);
        }
    }
}

std::optional<std::string>
ZADSlot::activeViewJSCommandWithParams(const std::optional<PlistValue::Dictionary>& params) {
    if (!params) {
        return std::nullopt;
    }
    auto json = ZADJSONAdditions::zad_JSONStringPretty(*params, false);
    if (json.hasError()) {
        return std::nullopt;
    }
    return NSString::stringWithFormat("%@(%@)", std::string("ROZU_updateActiveView"),
                                      std::move(json).value());
}

// MRAID.

bool ZADSlot::isMRAIDEnabled() const {
    return ad_ && ad_->MRAIDEventHandler() != nullptr;
}

void ZADSlot::MRAIDAdDidLoad() {
    const auto handler = std::static_pointer_cast<ZADMRAIDEventHandling>(self<ZADSlot>());
    for (const auto& ad : {ad_, loadingAd_}) {
        if (ad) {
            ad->setMRAIDEventHandler(handler);
        }
    }
    auto center = NSNotificationCenter::defaultCenter();
    center->removeObserverNameObject(self<NSObject>(), kCreativeOrientationChanged,
                                     self<NSObject>());
    center->addObserverSelectorNameObject(
        self<ZADSlot>(), weakAction(self<ZADSlot>(), &ZADSlot::notifyOrientationToMRAIDCreative),
        kCreativeOrientationChanged, self<NSObject>());
    usableInterfaceFrame_ = CGRectZero;
    creativeWebViewFrame_ = CGRectZero;
    creativeAdFrame_ = CGRectZero;
    startActiveViewReportingIfEnabled();
    notifyOrientationToMRAIDCreative();
    beginListeningToDeviceOrientationChangeEvent();
    notifyDeviceFeatures();
    SDKDidBecomeReady();
}

void ZADSlot::MRAIDAdDidUnload() {
    endListeningToDeviceOrientationChangeEvent();
}

void ZADSlot::notifyOrientationToMRAIDCreative() {
    if (!isMRAIDEnabled() || !adView_) {
        return;
    }
    auto device = ZADDevice::sharedInstance();
    const CGRect screen = device->standardizedOrientedScreenBounds();
    usableInterfaceFrame_ = device->standardizedOrientedApplicationFrame();
    adView_->postJSNotificationUserInfo(
        "onScreenInfoChanged",
        PlistValue::Dictionary{
            {"width", PlistValue(screen.size.width)},
            {"height", PlistValue(screen.size.height)},
            {"maxSizeWidth", PlistValue(usableInterfaceFrame_.size.width)},
            {"maxSizeHeight", PlistValue(usableInterfaceFrame_.size.height)},
            {"isOrientationLandscape", PlistValue(device->orientationLandscape() ? 1 : 0)}});
}

void ZADSlot::notifyDeviceFeatures() {
    if (!adView_) {
        return;
    }
    auto device = ZADDevice::sharedInstance();
    // There is no calendar on this platform to add an event to.
    adView_->postJSNotificationUserInfo("onDeviceFeaturesReceived",
                                        PlistValue::Dictionary{
                                            {"sms", PlistValue(device->canText())},
                                            {"tel", PlistValue(device->canMakePhoneCalls())},
                                            {"calendar", PlistValue(false)},
                                            {"storePicture", PlistValue(true)},
                                            {"inlineVideo", PlistValue(true)},
                                        });
}

void ZADSlot::SDKDidBecomeReady() {
    if (!adView_) {
        return;
    }
    adView_->postJSNotificationUserInfo(
        "onReadyEventReceived",
        PlistValue::Dictionary{{"js", PlistValue(ZADRequest::sdkVersion())}});
}

void ZADSlot::updateVisibility(bool visible) {
    if (adView_) {
        adView_->dispatchSDKEventParameters(
            "onAdVisibilityChanged",
            PlistValue::Dictionary{{"visible", PlistValue(visible ? "1" : "0")}});
    }
}

void ZADSlot::updatePositionFromView(UIView& view) {
    if (!adView_) {
        return;
    }
    const CGRect applicationFrame =
        ZADDevice::sharedInstance()->standardizedOrientedApplicationFrame();
    if (!CGRectEqualToRect(applicationFrame, usableInterfaceFrame_)) {
        notifyOrientationToMRAIDCreative();
    }
    // Windows here take the turned screen's bounds: window coordinates are already those of
    // the upright interface.
    if (view.window()) {
        const CGRect frame =
            offsetBy(view.convertRectToView(view.bounds(), nullptr), applicationFrame.origin);
        if (!CGRectEqualToRect(frame, creativeWebViewFrame_)) {
            creativeWebViewFrame_ = frame;
            adView_->dispatchSDKEventParameters("onSizeChanged", positionDictionary(frame));
        }
    }
    auto delegate = slotDelegate();
    const auto inInterface = delegate ? delegate->frameInInterface() : std::nullopt;
    if (inInterface && !CGRectEqualToRect(*inInterface, CGRectZero)) {
        const CGRect frame = offsetBy(*inInterface, applicationFrame.origin);
        if (!CGRectEqualToRect(frame, creativeAdFrame_)) {
            creativeAdFrame_ = frame;
            adView_->dispatchSDKEventParameters("onDefaultPositionReceived",
                                                positionDictionary(frame));
        }
    }
}

void ZADSlot::handleErrorAction(const std::string& message, const std::string& action) {
    if (adView_) {
        adView_->dispatchSDKEventParameters("onError",
                                            PlistValue::Dictionary{{"message", PlistValue(message)},
                                                                   {"action", PlistValue(action)}});
    }
}

void ZADSlot::beginListeningToDeviceOrientationChangeEvent() {
    if (std::exchange(isListeningToDeviceOrientationChangeEvent_, true)) {
        return;
    }
    didChangeDeviceOrientation();
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        self<ZADSlot>(), weakAction(self<ZADSlot>(), &ZADSlot::didChangeDeviceOrientation),
        UIApplicationDidChangeStatusBarOrientationNotification, nullptr);
}

void ZADSlot::didChangeDeviceOrientation() {
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(kCreativeOrientationChanged,
                                                                      self<NSObject>());
}

void ZADSlot::endListeningToDeviceOrientationChangeEvent() {
    if (!std::exchange(isListeningToDeviceOrientationChangeEvent_, false)) {
        return;
    }
    auto center = NSNotificationCenter::defaultCenter();
    center->removeObserverNameObject(
        self<NSObject>(), UIApplicationDidChangeStatusBarOrientationNotification, nullptr);
    center->removeObserverNameObject(self<NSObject>(), kCreativeOrientationChanged,
                                     self<NSObject>());
}
