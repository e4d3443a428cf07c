// The reward ad's mediation half: the waterfall of a mediation answer, over connectors kept
// by adapter class across loads.
#include "ads/formats/public/ZADRewardBasedVideoAd.h"

#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/base/ZADAbsoluteTime.h"
#include "ads/base/ZADLogger.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/public/ZADRewardBasedVideoAdDelegate.h"
#include "ads/mediation/ZADClickTrackerCollection+Mediation.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMConfig.h"
#include "ads/mediation/ZADMRewardBasedVideoAdNetworkConnector.h"
#include "ads/render/public/ZADAdReward.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSString.h"

#include <algorithm>

namespace {

// Every mediation failure in this file is built here, so each carries a request error code and its
// own message.
std::shared_ptr<NSError> mediationError(long code, const std::string& message) {
    return ZADRequestError::errorWithCodeCustomMessage(code, message);
}

// The adapter class name a connector or entry is kept under; empty when it has none.
std::string adapterClassNameOf(const ZADMAdNetworkConfig* entry) {
    // A null entry and an entry with no resolved adapter class both give the empty name, which
    // callers treat as not keyable; setUpAdapters skips such entries.
    const Class* cls = entry ? entry->adapterClass() : nullptr;
    return cls ? cls->name : std::string();
}

// An absent header reads false. A present one is read as text through NSString's boolValue when it
// is a string, otherwise as a plist boolean.
bool headerReadsTrue(const PlistValue::Dictionary& headers, const char* name) {
    const auto found = headers.find(name);
    if (found == headers.end()) {
        return false;
    }
    const auto* text = found->second.string();
    return text ? NSString::boolValue(*text) : found->second.boolValue();
}

} // namespace

// The mediation header must read true and the content type must start with "application/json"
// (rfind at 0 is a prefix test, so "application/json; charset=utf-8" passes). The page must then
// parse as JSON with a dictionary at the top. A parse failure gives MediationDataError; every
// other rejection gives ReceivedInvalidResponse.
ErrorOr<PlistValue::Dictionary> ZADRewardBasedVideoAd::decodedJSONResponseFromAd(const ZADAd& ad) {
    const auto& headers = ad.responseHeaders();
    const auto type = headers.find("content-type");
    const auto* typeText = type == headers.end() ? nullptr : type->second.string();
    if (!headerReadsTrue(headers, "x-rozu-mediation") || !typeText ||
        typeText->rfind("application/json", 0) != 0) {
        return mediationError(ZADRequestError::ReceivedInvalidResponse, "Invalid server response.");
    }
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(ad.adHTML());
    if (decoded.hasError()) {
        return mediationError(ZADRequestError::MediationDataError, "Invalid server response.");
    }
    const auto* object = decoded.value().dictionary();
    if (!object) {
        return mediationError(ZADRequestError::ReceivedInvalidResponse, "Invalid server response.");
    }
    return *object;
}

// The order matters: the config is built first, then connectors for its entries, then the ordered
// list of attempts, then the first attempt is made.
void ZADRewardBasedVideoAd::processMediationAd(const std::shared_ptr<ZADAd>& ad) {
    auto decoded = decodedJSONResponseFromAd(*ad);
    if (decoded.hasError()) {
        failedToLoadAdWithError(decoded.error());
        return;
    }
    std::shared_ptr<NSError> error;
    mediationConfig_ =
        ZADMConfig::initWithAppKeyConfigDictError(adUnitID_, &decoded.value(), &error);
    if (!mediationConfig_) {
        // A config that fails without setting the error still fails the load, with a generic
        // message.
        failedToLoadAdWithError(error ? error
                                      : mediationError(ZADRequestError::MediationDataError,
                                                       "Failed to parse mediation config."));
        return;
    }
    // A missing ad type fails the same way as any type that is not interstitial.
    if (!mediationConfig_->adType() || !mediationConfig_->adType()->isInterstitial()) {
        failedToLoadAdWithError(mediationError(ZADRequestError::MediationDataError,
                                               "Invalid mediation adtype returned."));
        return;
    }
    setUpAdapters();
    buildPendingAdRequestConnectorsList();
    makeNextAdRequest();
}

// Each pending set-up is compared with the timeout in milliseconds. With a timeout of 10, the
// limit is 10000, so a set-up begun 12000 ms ago is dropped. The connector's adapter and delegate
// links are cut first, so its late answers reach nothing. The timestamp goes even when connectors_
// no longer holds that name.
void ZADRewardBasedVideoAd::removeStaleConnectors() {
    const uint64_t now = ZADMonotonicTimeInMilliseconds();
    const double limit = mediationConfig_->adNetworkTimeout() * 1000;
    for (auto pending = pendingSetUpConnectorsTimestamp_.begin();
         pending != pendingSetUpConnectorsTimestamp_.end();) {
        if (static_cast<double>(now - pending->second) <= limit) {
            ++pending;
            continue;
        }
        if (const auto stale = connectors_.find(pending->first); stale != connectors_.end()) {
            stale->second->askAdapterToStopBeingDelegate();
            stale->second->setDelegate({});
            connectors_.erase(stale);
        }
        pending = pendingSetUpConnectorsTimestamp_.erase(pending);
    }
}

// Removing stale connectors first lets the loop below replace a connector stuck in set-up past the
// timeout with a new one.
void ZADRewardBasedVideoAd::setUpAdapters() {
    removeStaleConnectors();
    // An adapter may answer its set-up synchronously, and that callback could release this ad, so
    // it is held for the whole loop.
    auto keep = self<ZADRewardBasedVideoAd>(); // an adapter may answer its set-up at once
    for (const auto& entry : mediationConfig_->adNetworkConfigs()) {
        std::shared_ptr<NSError> error;
        // An entry whose class cannot be resolved is logged and gets no connector, so it never
        // gets an attempt.
        if (!entry->resolveAdNetworkClassForCustomEventWithError(&error)) {
            ZADLogger::sharedInstance()->logPublicMessage(error ? error->localizedDescription()
                                                                : "");
            continue;
        }
        const std::string name = adapterClassNameOf(entry.get());
        // There is one connector per adapter class: a second entry of the same class, or one whose
        // connector survives from an earlier load, is not set up again.
        if (name.empty() || connectors_.contains(name)) {
            continue;
        }
        auto connector = ZADMRewardBasedVideoAdNetworkConnector::alloc();
        connector->setAdNetworkConfig(entry);
        connector->setMediationConfig(mediationConfig_);
        connector->setDelegate(
            std::static_pointer_cast<ZADMRewardBasedVideoAdConnectorDelegate>(keep));
        connector->setRequest(request_);
        connectors_[name] = connector;
        // The timestamp is recorded before set-up starts so a synchronous set-up callback can
        // erase it.
        pendingSetUpConnectorsTimestamp_[name] = ZADMonotonicTimeInMilliseconds();
        connector->setUpAdapter();
    }
}

// The attempts follow the config's entry order, one per entry that has a connector; two entries of
// one adapter class give two attempts sharing one connector.
void ZADRewardBasedVideoAd::buildPendingAdRequestConnectorsList() {
    pendingAdRequestConnectors_.clear();
    for (const auto& entry : mediationConfig_->adNetworkConfigs()) {
        const auto found = connectors_.find(adapterClassNameOf(entry.get()));
        if (found != connectors_.end()) {
            pendingAdRequestConnectors_.push_back({found->second, entry});
        }
    }
}

// With no attempts left, the no-fill URLs are pinged and the load fails with MediationNoFill.
// Otherwise the front attempt becomes the requesting one.
void ZADRewardBasedVideoAd::makeNextAdRequest() {
    if (pendingAdRequestConnectors_.empty()) {
        pingNoFillURLs();
        failedToLoadAdWithError(
            mediationError(ZADRequestError::MediationNoFill, "No ad returned from any ad server."));
        return;
    }
    MediationAttempt attempt = pendingAdRequestConnectors_.front();
    pendingAdRequestConnectors_.erase(pendingAdRequestConnectors_.begin());
    requestingConnector_ = attempt.connector;
    requestingEntry_ = attempt.entry;
    // Each attempt gets a new number, so a timer left from an earlier attempt finds a different
    // number and does nothing.
    const uint64_t number = ++requestingAttemptNumber_;
    // The check keeps the ad alive until it has run; it is never cancelled, only made void
    // once its attempt has ended.
    dispatch_after(
        mediationConfig_->adNetworkTimeout(), dispatch_get_main_queue(),
        [self = self<ZADRewardBasedVideoAd>(), number] { self->mediationAttemptTimedOut(number); });
    // A connector still in set-up is not asked now; connectorDidSetUpRewardBasedVideoAd asks it
    // once set-up ends.
    if (!pendingSetUpConnectorsTimestamp_.contains(adapterClassNameOf(attempt.entry.get()))) {
        requestAdFromConnector(attempt);
    } // else it is asked once its set-up finishes, within the same time
}

// The timer acts only if its attempt is still the requesting one. It then counts as that
// connector's failure, which moves the waterfall to its next attempt.
void ZADRewardBasedVideoAd::mediationAttemptTimedOut(uint64_t attempt) {
    if (attempt != requestingAttemptNumber_ || !requestingConnector_) {
        return;
    }
    auto connector = requestingConnector_;
    connectorDidFailToReceiveRewardBasedVideoAdWithError(
        *connector, mediationError(ZADRequestError::Timeout, "Ad request from adapter " +
                                                                 connector->currentAdapterName() +
                                                                 " timed out."));
}

// The connector may survive from an earlier load, so the current request, config and ad are set on
// it before it is asked.
void ZADRewardBasedVideoAd::requestAdFromConnector(const MediationAttempt& attempt) {
    attempt.connector->setRequest(request_);
    attempt.connector->setMediationConfig(mediationConfig_);
    attempt.connector->setAd(ad_);
    // This attempt's own entry: entries of one adapter class share the connector, and each
    // network is asked with its own credentials.
    attempt.connector->setAdNetworkConfig(attempt.entry);
    attempt.connector->requestRewardBasedVideoAd();
}

void ZADRewardBasedVideoAd::pingNoFillURLs() {
    ZADClickTrackerCollectionMediation::trackNoFillURLsOfConfigDurationsExitCodesFillStatus(
        *ZADClickTrackerCollection::sharedInstance(), *mediationConfig_, std::nullopt, std::nullopt,
        std::nullopt);
}

// Exchanging clears receivedConnector_, so a second present call finds nothing and returns.
void ZADRewardBasedVideoAd::presentMediatedRewardBasedVideoAdFromViewController(
    const std::shared_ptr<UIViewController>& root) {
    auto winner = std::exchange(receivedConnector_, nullptr);
    if (!winner) {
        return;
    }
    // The shown network keeps its connector and its answer's rewards until its ad closes;
    // the next load sets up a connector of its own rather than asking this one again.
    if (const auto kept = connectors_.find(adapterClassNameOf(winner->adNetworkConfig().get()));
        kept != connectors_.end() && kept->second == winner) {
        connectors_.erase(kept);
    }
    // The config is kept with the shown connector so the reward is looked up in the config of the
    // ad on screen, even after a new load replaces mediationConfig_. The flag is reset so this
    // showing can reward once.
    shownConnector_ = winner;
    shownMediationConfig_ = mediationConfig_;
    shownConnectorRewarded_ = false;
    winner->presentRewardBasedVideoAdFromRootViewController(root);
}

// The connectors' events.

void ZADRewardBasedVideoAd::connectorDidSetUpRewardBasedVideoAd(Connector& connector) {
    // Only the connector currently kept under its class name counts; its pending set-up timestamp
    // is cleared.
    const std::string name = adapterClassNameOf(connector.adNetworkConfig().get());
    const auto kept = connectors_.find(name);
    if (kept == connectors_.end() || kept->second.get() != &connector) {
        return; // a connector this ad has let go of
    }
    pendingSetUpConnectorsTimestamp_.erase(name);
    // If this connector is the one the current attempt is waiting on, it is asked now with the
    // attempt's stored entry.
    if (isRequesting(connector)) {
        requestAdFromConnector({requestingConnector_, requestingEntry_});
    }
}

void ZADRewardBasedVideoAd::connectorDidFailToSetUpRewardBasedVideoAdWithError(
    Connector& connector, const std::shared_ptr<NSError>&) {
    // Erasing it from connectors_ may drop its last owner while its own call is still running, so
    // it is held here.
    auto keep = connector.self<Connector>();
    const std::string name = adapterClassNameOf(connector.adNetworkConfig().get());
    if (const auto kept = connectors_.find(name);
        kept != connectors_.end() && kept->second.get() == &connector) {
        connectors_.erase(kept);
        pendingSetUpConnectorsTimestamp_.erase(name);
    }
    // Its later turns would only wait for their time-outs.
    std::erase_if(pendingAdRequestConnectors_, [&](const MediationAttempt& attempt) {
        return attempt.connector.get() == &connector;
    });
    // The current attempt moves on at once instead of waiting for its time-out.
    if (isRequesting(connector)) {
        requestingConnector_.reset();
        makeNextAdRequest();
    }
}

// Answers from a connector that is not the requesting one are ignored. The rest of the waterfall
// is cleared, and fill URLs are pinged after the delegate has been told.
void ZADRewardBasedVideoAd::connectorDidReceiveRewardBasedVideoAd(Connector& connector) {
    if (!isRequesting(connector)) {
        return;
    }
    // The delegate may release this ad inside its callback.
    auto keep = self<ZADRewardBasedVideoAd>();
    receivedConnector_ = std::exchange(requestingConnector_, nullptr);
    pendingAdRequestConnectors_.clear();
    adLoadedSuccessfully();
    connector.pingFillURLs();
}

void ZADRewardBasedVideoAd::connectorDidFailToReceiveRewardBasedVideoAdWithError(
    Connector& connector, const std::shared_ptr<NSError>&) {
    // Any failure of the requesting connector, including a time-out, moves on to the next attempt.
    if (!isRequesting(connector)) {
        return;
    }
    auto keep = connector.self<Connector>();
    requestingConnector_.reset();
    makeNextAdRequest();
}

// The first dictionary in the shown config's rewards is used, else the adapter's reward. With
// neither, the flag stays unset, so a later reward from the same showing can still count.
void ZADRewardBasedVideoAd::connectorDidRewardUserWithReward(
    Connector& connector, const std::shared_ptr<ZADAdReward>& reward) {
    // Only an ad on screen earns, and only once.
    if (!isShown(connector) || shownConnectorRewarded_) {
        return;
    }
    // The response's reward is the one the publisher set; the adapter's only stands in.
    std::shared_ptr<ZADAdReward> granted;
    const auto& rewards = shownMediationConfig_ ? shownMediationConfig_->rewards() : std::nullopt;
    if (rewards && !rewards->empty()) {
        if (const auto* first = rewards->front().dictionary()) {
            granted = ZADAdReward::initWithRewardDictionary(*first);
        }
    }
    if (!granted) {
        granted = reward;
    }
    if (!granted) {
        return; // nothing anyone can count
    }
    shownConnectorRewarded_ = true;
    tellDelegate([&granted](ZADRewardBasedVideoAdDelegate& delegate, ZADRewardBasedVideoAd& self) {
        delegate.rewardBasedVideoAdDidRewardUserWithReward(self, granted);
    });
}

// Events are told only for the connector that has loaded but not been shown, or the one on screen.
void ZADRewardBasedVideoAd::tellDelegateOfWinner(
    const Connector& connector,
    void (ZADRewardBasedVideoAdDelegate::*event)(ZADRewardBasedVideoAd&)) {
    if (isReceived(connector) || isShown(connector)) {
        tellDelegate([event](ZADRewardBasedVideoAdDelegate& delegate, ZADRewardBasedVideoAd& self) {
            (delegate.*event)(self);
        });
    }
}

void ZADRewardBasedVideoAd::connectorDidOpenRewardBasedVideoAd(Connector& connector) {
    tellDelegateOfWinner(connector, &ZADRewardBasedVideoAdDelegate::rewardBasedVideoAdDidOpen);
}

void ZADRewardBasedVideoAd::connectorDidStartPlayingRewardBasedVideoAd(Connector& connector) {
    tellDelegateOfWinner(connector,
                         &ZADRewardBasedVideoAdDelegate::rewardBasedVideoAdDidStartPlaying);
}

// After the close is told, the shown connector and its config are released.
void ZADRewardBasedVideoAd::connectorDidCloseRewardBasedVideoAd(Connector& connector) {
    tellDelegateOfWinner(connector, &ZADRewardBasedVideoAdDelegate::rewardBasedVideoAdDidClose);
    // The connector's own call holds it while it tells this; it goes when that ends.
    if (isShown(connector)) {
        shownConnector_.reset();
        shownMediationConfig_.reset();
    }
}

void ZADRewardBasedVideoAd::connectorWillLeaveApplication(Connector& connector) {
    tellDelegateOfWinner(connector,
                         &ZADRewardBasedVideoAdDelegate::rewardBasedVideoAdWillLeaveApplication);
}
