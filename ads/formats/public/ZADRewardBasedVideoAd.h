// The public rewarded video ad: an application loads it with a request and its ad unit,
// presents it once it is ready, and hears through its delegate when the user earned a
// reward. One shared object serves the application (sharedInstance); the engine's own
// network adapter makes private ones (init).
//
// It has no slot: it asks the core controller for its ad URL itself (or takes a ready ad,
// "_ad", or an ad URL from the request's extras), fetches the answer with its own fetcher,
// and shows an HTML ad through a private interstitial, whose callbacks become its own.
// Every load ends in one callback, success or failure; a load while one runs is ignored
// (logged).
//
// A mediation answer runs a waterfall of its own (ZADRewardBasedVideoAd+MediationAdditions):
// every network's adapter is set up first, one connector per adapter class is kept across
// loads, and each network gets the response's time from the moment its turn comes (a
// network still setting up is asked once it is set up, within that time). A presented
// network's connector leaves that set: it is kept, with its answer's rewards, until its ad
// closes, and the next load sets up a new one; its ad rewards once, and only while shown.
//
// Where it keeps the design, and where not:
// - Entries that name the same adapter class share its connector, but each attempt hands it
//   its own entry, so each network is asked with its own credentials; a time-out ends only
//   the attempt it was set for, not a later attempt of the same connector.
// - Answers the core controller gives to a request this ad has moved on from (another
//   request id, or none asked for) are dropped, so that one load never ends twice.
//
// Main thread, but for the request id, which the core controller also sets on its queue.
#pragma once

#include "ads/core/ZADAdFetcherDelegate.h"
#include "ads/core/ZADSDKCoreControllerDelegate.h"
#include "ads/formats/public/ZADInterstitialDelegate.h"
#include "ads/formats/reward/ZADInterstitialRewardBasedVideoAdDelegate.h"
#include "ads/mediation/ZADMRewardBasedVideoAdConnectorDelegate.h"
#include "platform/base/Locked.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class UIViewController;
class ZADAd;
class ZADAdFetcher;
class ZADInterstitial;
class ZADMAdNetworkConfig;
class ZADMConfig;
class ZADMRewardBasedVideoAdNetworkConnector;
class ZADRequest;
class ZADRewardBasedVideoAdDelegate;

class ZADRewardBasedVideoAd : public NSObject,
                              public ZADSDKCoreControllerDelegate,
                              public ZADAdFetcherDelegate,
                              public ZADInterstitialDelegate,
                              public ZADInterstitialRewardBasedVideoAdDelegate,
                              public ZADMRewardBasedVideoAdConnectorDelegate {
    NS_OBJECT(ZADRewardBasedVideoAd)
public:
    static constexpr const char* kIgnoredRequestMessage =
        "Ignoring request. Another request is already in progress.";
    static constexpr const char* kInvalidResponseMessage = "Invalid ad response.";
    static constexpr const char* kInvalidHTMLResponseMessage = "Invalid ad response received.";

    static std::shared_ptr<ZADRewardBasedVideoAd> sharedInstance();
    static std::shared_ptr<ZADRewardBasedVideoAd> init() { return make<ZADRewardBasedVideoAd>(); }
    // A new shared instance at next use (between tests).
    static void resetForTesting();

    std::shared_ptr<ZADRewardBasedVideoAdDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADRewardBasedVideoAdDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    bool isReady() const { return ready_; }
    bool isRequestInProgress() const { return requestInProgress_; }
    const std::string& adUnitID() const { return adUnitID_; }
    // The private interstitial of the last HTML ad.
    const std::shared_ptr<ZADInterstitial>& interstitial() const { return interstitial_; }
    // The private interstitial on screen, kept with its callbacks until it closes, even when
    // the next load brings another.
    const std::shared_ptr<ZADInterstitial>& shownInterstitial() const { return shownInterstitial_; }

    void loadRequestWithAdUnitID(const std::shared_ptr<ZADRequest>& request,
                                 const std::string& adUnitID);
    // Acts only when ready and no load runs; then it is no longer ready.
    void presentFromRootViewController(const std::shared_ptr<UIViewController>& root);

    // The core controller's questions and answers.
    std::shared_ptr<ZADCSITimeRecorder> adLoadActionTimeRecorder() override { return nullptr; }
    std::optional<PlistValue::Dictionary> requestParameters() override;
    long requestedAdType() override { return kInterstitialAd; }
    void setRequestID(const std::string& requestID) override;
    std::string requestID() const override;
    void loadAdURLWithParameters(const MessageParameters& parameters) override;
    void loadAdHeaders(const std::shared_ptr<ZADAd>& ad,
                       const PlistValue::Dictionary& headers) override;
    void invalidJavaScriptRequest() override;
    void failedJavaScriptFile() override;
    void adURLRequestDidFailWithError(const std::shared_ptr<NSError>& error) override;

    // The fetcher's end.
    void adFetcherDidFetchAd(ZADAdFetcher& fetcher, const std::shared_ptr<ZADAd>& ad) override;
    void adFetcherDidFailToFetchAdWithErrorResponseCode(ZADAdFetcher& fetcher,
                                                        const std::shared_ptr<ZADAd>& ad,
                                                        const std::shared_ptr<NSError>& error,
                                                        long responseCode) override;

    // The private interstitial's callbacks.
    void interstitialDidReceiveAd(ZADInterstitial& interstitial) override;
    void interstitialDidFailToReceiveAdWithError(ZADInterstitial& interstitial,
                                                 const std::shared_ptr<NSError>& error) override;
    void interstitialWillPresentScreen(ZADInterstitial& interstitial) override;
    void interstitialDidFailToPresentScreen(ZADInterstitial& interstitial) override;
    void interstitialDidDismissScreen(ZADInterstitial& interstitial) override;
    void interstitialWillLeaveApplication(ZADInterstitial& interstitial) override;
    void interstitialDidReceiveAdClick(ZADInterstitial& interstitial) override;
    void interstitialDidStartPlayingRewardBasedVideoAd(ZADInterstitial& interstitial) override;
    void interstitialDidRewardUserWithReward(ZADInterstitial& interstitial,
                                             const std::shared_ptr<ZADAdReward>& reward) override;

    // The ends of a load, which the mediation half calls too.
    void adLoadedSuccessfully();
    void failedToLoadAdWithError(const std::shared_ptr<NSError>& error);

    // The mediation half. A fetched mediation answer: its configuration read and checked
    // (a rewarded video answer is of the interstitial type), every adapter set up, then
    // the waterfall run.
    void processMediationAd(const std::shared_ptr<ZADAd>& ad);
    // The winner's impression ping, then its adapter presents.
    void presentMediatedRewardBasedVideoAdFromViewController(
        const std::shared_ptr<UIViewController>& root);
    const std::shared_ptr<ZADMConfig>& mediationConfig() const { return mediationConfig_; }
    // Set up so far, by adapter class name; kept across loads.
    const std::map<std::string, std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>>&
    connectors() const {
        return connectors_;
    }
    // Those whose set-up has not finished, with the engine clock's reading when it began.
    const std::map<std::string, uint64_t>& pendingSetUpConnectorsTimestamp() const {
        return pendingSetUpConnectorsTimestamp_;
    }
    const std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>& requestingConnector() const {
        return requestingConnector_;
    }
    const std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>& receivedConnector() const {
        return receivedConnector_;
    }
    // The presented network's connector, kept with its answer's rewards until its ad closes,
    // even when the next load brings another.
    const std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>& shownConnector() const {
        return shownConnector_;
    }

    // The connectors' events; each acts only when the connector is the one it concerns.
    void connectorDidSetUpRewardBasedVideoAd(Connector& connector) override;
    void connectorDidFailToSetUpRewardBasedVideoAdWithError(
        Connector& connector, const std::shared_ptr<NSError>& error) override;
    void connectorDidReceiveRewardBasedVideoAd(Connector& connector) override;
    void connectorDidFailToReceiveRewardBasedVideoAdWithError(
        Connector& connector, const std::shared_ptr<NSError>& error) override;
    // The response's first reward wins over the one the adapter reports.
    void connectorDidRewardUserWithReward(Connector& connector,
                                          const std::shared_ptr<ZADAdReward>& reward) override;
    void connectorDidOpenRewardBasedVideoAd(Connector& connector) override;
    void connectorDidStartPlayingRewardBasedVideoAd(Connector& connector) override;
    void connectorDidCloseRewardBasedVideoAd(Connector& connector) override;
    void connectorWillLeaveApplication(Connector& connector) override;

protected:
    ZADRewardBasedVideoAd() = default;

private:
    void fetchAdForRequestWithAdUnitID(const std::shared_ptr<ZADRequest>& request,
                                       const std::string& adUnitID);
    // Whether an answer of the core controller is one this ad waits for; it then waits
    // no more.
    bool takeAdURLAnswer();
    void loadAdURL(const MessageParameters& parameters);
    void fetchAdWithHeaders(const std::shared_ptr<ZADAd>& ad,
                            const std::optional<PlistValue::Dictionary>& headers);
    void loadAd(const std::shared_ptr<ZADAd>& ad);
    void loadInterstitialWithAd(const std::shared_ptr<ZADAd>& ad);
    void loadInterstitialWithAdRequest(const std::shared_ptr<ZADRequest>& request);
    // Whether `interstitial` is the one the last load made (its load's ends count).
    bool isCurrent(const ZADInterstitial& interstitial) const {
        return interstitial_.get() == &interstitial;
    }
    // Whether `interstitial` is the loaded one or the one on screen (what the user does
    // with either counts).
    bool isOurs(const ZADInterstitial& interstitial) const {
        return isCurrent(interstitial) || shownInterstitial_.get() == &interstitial;
    }
    void tellDelegate(
        const std::function<void(ZADRewardBasedVideoAdDelegate&, ZADRewardBasedVideoAd&)>& call);

    std::shared_ptr<ZADInterstitial> interstitial_;
    std::shared_ptr<ZADInterstitial> shownInterstitial_;
    bool ready_ = false;
    bool requestInProgress_ = false;
    bool waitingForAdURL_ = false;
    std::weak_ptr<ZADRewardBasedVideoAdDelegate> delegate_;
    std::shared_ptr<ZADRequest> request_;
    std::string adUnitID_;
    Locked<std::string> requestID_;
    std::shared_ptr<ZADAdFetcher> adFetcher_;
    std::shared_ptr<ZADAd> ad_;

    // One step of the waterfall: a connector and the entry it is asked with.
    struct MediationAttempt {
        std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector> connector;
        std::shared_ptr<ZADMAdNetworkConfig> entry;
    };
    // The answer's body as a JSON object, or the error (codes 13 and 7).
    static ErrorOr<PlistValue::Dictionary> decodedJSONResponseFromAd(const ZADAd& ad);
    void setUpAdapters();
    void buildPendingAdRequestConnectorsList();
    void makeNextAdRequest();
    void removeStaleConnectors();
    void requestAdFromConnector(const MediationAttempt& attempt);
    void pingNoFillURLs();
    // The time-out of the attempt numbered `attempt`, unless that attempt has ended.
    void mediationAttemptTimedOut(uint64_t attempt);
    bool isRequesting(const Connector& connector) const {
        return requestingConnector_.get() == &connector;
    }
    bool isReceived(const Connector& connector) const {
        return receivedConnector_.get() == &connector;
    }
    bool isShown(const Connector& connector) const { return shownConnector_.get() == &connector; }
    // The application hears of what the user does with the winner's ad or the one on screen,
    // only theirs.
    void tellDelegateOfWinner(const Connector& connector,
                              void (ZADRewardBasedVideoAdDelegate::*event)(ZADRewardBasedVideoAd&));

    std::shared_ptr<ZADMConfig> mediationConfig_;
    std::map<std::string, std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>> connectors_;
    std::map<std::string, uint64_t> pendingSetUpConnectorsTimestamp_;
    std::vector<MediationAttempt> pendingAdRequestConnectors_;
    std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector> requestingConnector_;
    // The attempt being asked now: its entry, and its number (each attempt a new one).
    std::shared_ptr<ZADMAdNetworkConfig> requestingEntry_;
    uint64_t requestingAttemptNumber_ = 0;
    std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector> receivedConnector_;
    std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector> shownConnector_;
    std::shared_ptr<ZADMConfig> shownMediationConfig_;
    bool shownConnectorRewarded_ = false;
};
