/*
 * The reward ad's load and show path outside mediation, on one process-wide shared instance that
 * the formats reset stage drops. A load runs one at a time: it takes a ready ad from the request's
 * extras or asks the core controller to build an ad URL, then fetches the ad's content through a
 * fetcher. An HTML answer is loaded into a private interstitial; a mediation answer goes to the
 * waterfall. Both ends of a load clear requestInProgress_ and tell the delegate on the main
 * thread. Presenting shows the mediated winner or the interstitial and clears ready_; the
 * interstitial's screen events are told on under the reward names.
 */
#include "ads/formats/public/ZADRewardBasedVideoAd.h"

#include "ads/base/NSError+ZADInternalErrorAdditions.h"
#include "ads/base/ZADLogger.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/ZADFormatsResetStage.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/formats/public/ZADRewardBasedVideoAdDelegate.h"
#include "ads/formats/reward/ZADRewardBasedVideoAdClickDelegate.h"
#include "platform/base/Check.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIViewController.h"

using namespace ZADInternalErrorAdditions;

namespace {

// The shared instance is a function-local static, created on first use by sharedInstance.
std::shared_ptr<ZADRewardBasedVideoAd>& sharedRewardBasedVideoAd() {
    static std::shared_ptr<ZADRewardBasedVideoAd> shared;
    return shared;
}

// Process resets run resetForTesting at the formats stage, so the next sharedInstance call creates
// a fresh ad.
const ProcessResets::Registration
    kZADRewardBasedVideoAdReset(kZADFormatsResetStage, &ZADRewardBasedVideoAd::resetForTesting);

std::shared_ptr<NSError> invalidResponseError(const char* description) {
    return zad_errorWithCodeDescription(ZADRequestError::InternalError, description);
}

} // namespace

std::shared_ptr<ZADRewardBasedVideoAd> ZADRewardBasedVideoAd::sharedInstance() {
    auto& shared = sharedRewardBasedVideoAd();
    if (!shared) {
        shared = init();
    }
    return shared;
}

void ZADRewardBasedVideoAd::resetForTesting() {
    sharedRewardBasedVideoAd().reset();
}

// A second load while one is running is logged and dropped, not queued. The ad and ready_ are
// cleared so a present call during the load does nothing.
void ZADRewardBasedVideoAd::loadRequestWithAdUnitID(const std::shared_ptr<ZADRequest>& request,
                                                    const std::string& adUnitID) {
    if (requestInProgress_) {
        ZADLogger::sharedInstance()->logPublicMessage(kIgnoredRequestMessage);
        return;
    }
    ad_.reset();
    requestInProgress_ = true;
    ready_ = false;
    // A network's load inside a waterfall is told by its attempt's line.
    if (!request || request->mediationDepth() == 0) {
        EventLog::record("ad", "load " + adUnitID + " reward");
    }
    fetchAdForRequestWithAdUnitID(request, adUnitID);
}

void ZADRewardBasedVideoAd::presentFromRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    // Presenting does nothing during a load or before a successful one. ready_ is cleared after
    // any present call, so each load is shown at most once; an HTML ad with no interstitial shows
    // nothing but still clears it.
    if (requestInProgress_ || !ready_) {
        return;
    }
    if (ad_ && ad_->responseType() == ZADAd::Mediation) {
        presentMediatedRewardBasedVideoAdFromViewController(root);
    } else if (ad_ && ad_->responseType() == ZADAd::HTML && interstitial_) {
        // Keeping the shown interstitial lets a later load replace interstitial_ without cutting
        // off its callbacks.
        shownInterstitial_ = interstitial_;
        interstitial_->presentFromRootViewController(root);
    }
    ready_ = false;
}

void ZADRewardBasedVideoAd::fetchAdForRequestWithAdUnitID(
    const std::shared_ptr<ZADRequest>& request, const std::string& adUnitID) {
    // A null request becomes a default request, kept for the whole load.
    request_ = request ? request : ZADRequest::request();
    adUnitID_ = adUnitID;
    const auto extras = request_->networkExtrasAdditionalParameters();
    // An "_ad" dictionary in the extras skips the ad URL step. With a page, it is fetched with the
    // "_adHeaders" headers (an empty dictionary when absent); with only a URL, it goes to
    // loadAdURL; with neither, the ad URL is built as usual.
    const auto ready = extras && extras->contains("_ad") ? extras->at("_ad").dictionary() : nullptr;
    if (ready) {
        auto ad = ZADAd::initWithDictionary(*ready);
        if (!ad->adHTML().empty()) {
            const auto headers =
                extras->contains("_adHeaders") ? extras->at("_adHeaders").dictionary() : nullptr;
            fetchAdWithHeaders(ad, headers ? *headers : PlistValue::Dictionary{});
            return;
        }
        if (ad->adURL()) {
            loadAdURL({{"url", ad->adURL()->absoluteString()}});
            return;
        }
    }
    // This flag marks that one answer from the core controller is expected; each answer path
    // consumes it.
    waitingForAdURL_ = true;
    ZADSDKCoreController::sharedInstance()->buildAdURL(self<ZADRewardBasedVideoAd>());
}

// The core controller's questions and answers.

std::optional<PlistValue::Dictionary> ZADRewardBasedVideoAd::requestParameters() {
    // For ad unit "u" and request ID "r", the request's own parameters gain slotname "u", rbv "1",
    // request_id "r" and format "reward_mb". An empty unit or ID leaves its key out.
    PlistValue::Dictionary parameters =
        request_ ? request_->parameters() : PlistValue::Dictionary{};
    if (!adUnitID_.empty()) {
        parameters["slotname"] = adUnitID_;
    }
    parameters["rbv"] = "1";
    if (std::string id = requestID(); !id.empty()) {
        parameters["request_id"] = id;
    }
    parameters["format"] = "reward_mb";
    return parameters;
}

void ZADRewardBasedVideoAd::setRequestID(const std::string& requestID) {
    requestID_.store(requestID);
}

std::string ZADRewardBasedVideoAd::requestID() const {
    return requestID_.load();
}

// Returns whether an answer was expected and clears the flag, so only the first of several answer
// paths acts.
bool ZADRewardBasedVideoAd::takeAdURLAnswer() {
    return std::exchange(waitingForAdURL_, false);
}

void ZADRewardBasedVideoAd::loadAdURLWithParameters(const MessageParameters& parameters) {
    const auto id = parameters.find("request_id");
    // The answer is dropped when none is expected, or when it carries a request_id other than the
    // current one; an answer without a request_id is accepted.
    if (!waitingForAdURL_ || (id != parameters.end() && id->second != requestID())) {
        return; // the answer to a request this ad has moved on from
    }
    takeAdURLAnswer();
    loadAdURL(parameters);
}

void ZADRewardBasedVideoAd::loadAdURL(const MessageParameters& parameters) {
    // Any "errors" key fails the load as InvalidRequest, whatever its value.
    if (parameters.contains("errors")) {
        failedToLoadAdWithError(
            ZADRequestError::errorWithCodeRequest(ZADRequestError::InvalidRequest, request_));
        return;
    }
    auto ad = ZADAd::init();
    const auto url = parameters.find("url");
    ad->setAdURL(url == parameters.end() ? nullptr : NSURL::URLWithString(url->second));
    const auto protection = parameters.find("enable_auto_click_protection");
    // Click protection is on only when the key is present and reads true as a plist boolean.
    ad->setAutoClickProtection(ZADAutoClickProtection::initWithAutoClickProtectionEnabled(
        protection != parameters.end() && PlistValue(protection->second).boolValue()));
    fetchAdWithHeaders(ad, std::nullopt);
}

void ZADRewardBasedVideoAd::loadAdHeaders(const std::shared_ptr<ZADAd>& ad,
                                          const PlistValue::Dictionary& headers) {
    // Ignored unless an ad URL answer was expected; a null ad then fails as an invalid response.
    if (!takeAdURLAnswer()) {
        return;
    }
    if (!ad) {
        failedToLoadAdWithError(invalidResponseError(kInvalidResponseMessage));
        return;
    }
    fetchAdWithHeaders(ad, headers);
}

void ZADRewardBasedVideoAd::fetchAdWithHeaders(
    const std::shared_ptr<ZADAd>& ad, const std::optional<PlistValue::Dictionary>& headers) {
    // Each fetch gets a new fetcher; the fetcher callbacks check identity, so answers from a
    // replaced one are ignored.
    adFetcher_ = ZADAdFetcher::init();
    adFetcher_->setRequest(request_);
    std::shared_ptr<NSError> error;
    if (!adFetcher_->fetchRemainingContentForAdHeadersDelegateError(
            ad, headers, self<ZADRewardBasedVideoAd>(), &error)) {
        // On a synchronous failure the fetcher is dropped and the error reported at once;
        // otherwise the fetch ends through the fetcher callbacks.
        adFetcher_.reset();
        failedToLoadAdWithError(error);
    }
}

void ZADRewardBasedVideoAd::invalidJavaScriptRequest() {
    if (takeAdURLAnswer()) {
        failedToLoadAdWithError(ZADRequestError::errorWithCodeCustomMessage(
            ZADRequestError::InvalidRequest, "Request object configured wrong."));
    }
}

void ZADRewardBasedVideoAd::failedJavaScriptFile() {
    if (takeAdURLAnswer()) {
        failedToLoadAdWithError(ZADRequestError::errorWithCodeCustomMessage(
            ZADRequestError::NetworkError, "No network connection."));
    }
}

void ZADRewardBasedVideoAd::adURLRequestDidFailWithError(const std::shared_ptr<NSError>& error) {
    if (takeAdURLAnswer()) {
        failedToLoadAdWithError(error);
    }
}

// The fetcher's end.

void ZADRewardBasedVideoAd::adFetcherDidFetchAd(ZADAdFetcher& fetcher,
                                                const std::shared_ptr<ZADAd>& ad) {
    if (&fetcher != adFetcher_.get()) {
        return;
    }
    // Moving the fetcher out empties adFetcher_ while keeping the fetcher alive through loadAd.
    auto keep = std::move(adFetcher_);
    ad_ = ad;
    loadAd(ad);
}

void ZADRewardBasedVideoAd::adFetcherDidFailToFetchAdWithErrorResponseCode(
    ZADAdFetcher& fetcher, const std::shared_ptr<ZADAd>&, const std::shared_ptr<NSError>& error,
    long) {
    if (&fetcher != adFetcher_.get()) {
        return;
    }
    auto keep = std::move(adFetcher_);
    failedToLoadAdWithError(error);
}

void ZADRewardBasedVideoAd::loadAd(const std::shared_ptr<ZADAd>& ad) {
    // A null ad counts as Failure, and any type other than HTML or Mediation fails as an invalid
    // response.
    switch (ad ? ad->responseType() : ZADAd::Failure) {
    case ZADAd::HTML:
        loadInterstitialWithAd(ad);
        return;
    case ZADAd::Mediation:
        processMediationAd(ad);
        return;
    default:
        failedToLoadAdWithError(invalidResponseError(kInvalidResponseMessage));
        return;
    }
}

void ZADRewardBasedVideoAd::loadInterstitialWithAd(const std::shared_ptr<ZADAd>& ad) {
    // An HTML answer needs both a page and a base URL.
    if (ad->adHTML().empty() || !ad->adBaseURL()) {
        failedToLoadAdWithError(invalidResponseError(kInvalidHTMLResponseMessage));
        return;
    }
    // The fetched ad itself travels to the slot, with all it learned (its click protection,
    // its tracking URLs), not a dictionary remade from its page.
    auto extras = ZADExtras::init();
    extras->setAd(ad);
    // The response headers go under the same "_adHeaders" key that fetchAdForRequestWithAdUnitID
    // reads from a request's extras.
    extras->setAdditionalParameters(PlistValue::Dictionary{{"_adHeaders", ad->responseHeaders()}});
    auto request = ZADRequest::request();
    request->registerAdNetworkExtras(extras);
    loadInterstitialWithAdRequest(request);
}

void ZADRewardBasedVideoAd::loadInterstitialWithAdRequest(
    const std::shared_ptr<ZADRequest>& request) {
    // A loaded ad not shown is dropped; the one on screen keeps telling this ad until
    // it closes.
    if (interstitial_ && interstitial_ != shownInterstitial_) {
        interstitial_->setDelegate({});
    }
    interstitial_.reset();
    interstitial_ = ZADInterstitial::initWithAdUnitID(adUnitID_);
    // Its page is this ad's: the load's start and end are this ad's to tell.
    interstitial_->setEventLines(
        {.kind = "reward", .load = false, .end = false, .impression = true});
    interstitial_->setDelegate(
        std::static_pointer_cast<ZADInterstitialDelegate>(self<ZADRewardBasedVideoAd>()));
    interstitial_->loadRequest(request);
}

// The ends of a load.

void ZADRewardBasedVideoAd::adLoadedSuccessfully() {
    // The flags are set before the delegate is told, so the delegate can present or start a new
    // load inside its callback.
    requestInProgress_ = false;
    ready_ = true;
    tellDelegate([](ZADRewardBasedVideoAdDelegate& delegate, ZADRewardBasedVideoAd& self) {
        delegate.rewardBasedVideoAdDidReceiveAd(self);
    });
}

void ZADRewardBasedVideoAd::failedToLoadAdWithError(const std::shared_ptr<NSError>& error) {
    // The flags are cleared first, so the delegate may start a new load inside its callback.
    requestInProgress_ = false;
    ready_ = false;
    tellDelegate([&error](ZADRewardBasedVideoAdDelegate& delegate, ZADRewardBasedVideoAd& self) {
        delegate.rewardBasedVideoAdDidFailToLoadWithError(self, error);
    });
}

void ZADRewardBasedVideoAd::tellDelegate(
    const std::function<void(ZADRewardBasedVideoAdDelegate&, ZADRewardBasedVideoAd&)>& call) {
    // With no delegate nothing happens; the ad is held in case the delegate releases it during the
    // call.
    DCHECK_ON_MAIN_THREAD();
    auto keep = self<ZADRewardBasedVideoAd>();
    if (auto delegate = this->delegate()) {
        call(*delegate, *this);
    }
}

// The private interstitial's callbacks.

void ZADRewardBasedVideoAd::interstitialDidReceiveAd(ZADInterstitial& interstitial) {
    // Load results count only from the current interstitial during a load; a late answer after the
    // load has ended is ignored.
    if (isCurrent(interstitial) && requestInProgress_) {
        adLoadedSuccessfully();
    }
}

void ZADRewardBasedVideoAd::interstitialDidFailToReceiveAdWithError(
    ZADInterstitial& interstitial, const std::shared_ptr<NSError>& error) {
    if (isCurrent(interstitial) && requestInProgress_) {
        failedToLoadAdWithError(error);
    }
}

void ZADRewardBasedVideoAd::interstitialWillPresentScreen(ZADInterstitial& interstitial) {
    if (isOurs(interstitial)) {
        tellDelegate([](ZADRewardBasedVideoAdDelegate& delegate, ZADRewardBasedVideoAd& self) {
            delegate.rewardBasedVideoAdDidOpen(self);
        });
    }
}

// A failed presentation only drops the shown interstitial; the delegate is not told.
void ZADRewardBasedVideoAd::interstitialDidFailToPresentScreen(ZADInterstitial& interstitial) {
    if (shownInterstitial_.get() == &interstitial) {
        shownInterstitial_.reset();
    }
}

void ZADRewardBasedVideoAd::interstitialDidDismissScreen(ZADInterstitial& interstitial) {
    if (!isOurs(interstitial)) {
        return;
    }
    tellDelegate([](ZADRewardBasedVideoAdDelegate& delegate, ZADRewardBasedVideoAd& self) {
        delegate.rewardBasedVideoAdDidClose(self);
    });
    // The interstitial's own call holds it while it tells this; it goes when that ends.
    if (shownInterstitial_.get() == &interstitial) {
        shownInterstitial_.reset();
    }
}

void ZADRewardBasedVideoAd::interstitialWillLeaveApplication(ZADInterstitial& interstitial) {
    if (isOurs(interstitial)) {
        tellDelegate([](ZADRewardBasedVideoAdDelegate& delegate, ZADRewardBasedVideoAd& self) {
            delegate.rewardBasedVideoAdWillLeaveApplication(self);
        });
    }
}

void ZADRewardBasedVideoAd::interstitialDidReceiveAdClick(ZADInterstitial& interstitial) {
    if (!isOurs(interstitial)) {
        return;
    }
    auto keep = self<ZADRewardBasedVideoAd>();
    // A click reaches the delegate only if it also implements the click delegate, found by a
    // dynamic cast.
    if (auto delegate =
            std::dynamic_pointer_cast<ZADRewardBasedVideoAdClickDelegate>(delegate_.lock())) {
        delegate->rewardBasedVideoAdDidReceiveAdClick(*this);
    }
}

void ZADRewardBasedVideoAd::interstitialDidStartPlayingRewardBasedVideoAd(
    ZADInterstitial& interstitial) {
    if (isOurs(interstitial)) {
        tellDelegate([](ZADRewardBasedVideoAdDelegate& delegate, ZADRewardBasedVideoAd& self) {
            delegate.rewardBasedVideoAdDidStartPlaying(self);
        });
    }
}

void ZADRewardBasedVideoAd::interstitialDidRewardUserWithReward(
    ZADInterstitial& interstitial, const std::shared_ptr<ZADAdReward>& reward) {
    // The interstitial's reward is passed on as given, with no once-only check, unlike the
    // mediation path.
    if (isOurs(interstitial)) {
        tellDelegate(
            [&reward](ZADRewardBasedVideoAdDelegate& delegate, ZADRewardBasedVideoAd& self) {
                delegate.rewardBasedVideoAdDidRewardUserWithReward(self, reward);
            });
    }
}
