// A slot's mediation waterfall: given a mediation configuration, it tries the listed ad
// networks one at a time, in order, each through a fresh connector with a time-out of its
// own; the first network that delivers wins and its ad goes to the slot; when all fail, it
// sends the no-fill ping and fails the load (code 9). Each attempt ends with an exit code
// and a fill status in the slot's statistics, and one "ad:" line in the program's log.
//
// Every step of the waterfall starts on a later turn of the main queue, never inside an
// adapter's own call: a network that fails at once neither re-enters the adapter nor deepens
// the stack, however long the list. Each entry is tried at most once per configuration, and
// a step still queued when the waterfall is cancelled or moves on does nothing (the
// pending-action generation). The whole waterfall ends by a deadline of its own, as a fetch
// or an ad's page does: every network with an adapter its full time-out, plus
// kWaterfallMargin for the turns between them and for a native winner's assets, which load
// after its attempt's time-out stopped; the time-outs together count for at most
// kMaximumWaterfallTime (the longest a single network may take), so a long list loses the
// networks past it, with one log line when they are skipped. A network whose whole time-out
// would not end by the deadline is not started: the load ends there instead, so no network
// is ever cut short. When the deadline passes, the running attempt (or the native ad being
// loaded) ends as timed out, the networks not yet tried are skipped, and the load fails as
// timed out after the no-fill ping. Main thread.
#pragma once

#include "ads/base/ZADDeadline.h"
#include "ads/base/ZADRateLimiter.h"
#include "ads/core/ZADMSlotDelegate.h"
#include "ads/mediation/ZADMConfig.h"
#include "platform/base/NSObject.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class NSError;
class NSTimer;
class UIView;
class ZADAdMediationDelegate;
class ZADCSITimeRecorder;
class ZADMAdNetworkConfig;
class ZADMAdNetworkConnector;
class ZADMediatedNativeAd;
class ZADSlotMediationEvents;

class ZADMAdManager : public NSObject, public ZADMSlotDelegate {
    NS_OBJECT(ZADMAdManager)
public:
    static constexpr double kWaterfallMargin = 10;
    static constexpr double kMaximumWaterfallTime = ZADMConfig::kMaximumAdNetworkTimeout;
    // The attempts' lines: at most this many in any period of kAttemptLogPeriod seconds.
    static constexpr size_t kMaximumAttemptLinesPerPeriod = 16;
    static constexpr double kAttemptLogPeriod = 10;

    static std::shared_ptr<ZADMAdManager>
    initWithSlot(const std::shared_ptr<ZADSlotMediationEvents>& slot);
    ~ZADMAdManager() override;

    // The slot's side.
    void processMediationAdResponse(const std::shared_ptr<ZADAd>& ad) override;
    bool changeAdTypeTo(const std::shared_ptr<ZADAdType>& adType) override;
    void presentInterstitialFromRootViewController(
        const std::shared_ptr<UIViewController>& root) override;
    void cancel() override;
    std::optional<std::string> winningAdapterClassName() const override;

    // Starts a waterfall; while one runs, only the type and configuration are stored (the
    // running one reads them on).
    void mediateForAdTypeConfig(std::shared_ptr<ZADAdType> adType,
                                std::shared_ptr<ZADMConfig> config);

    // The connectors' answers.
    void
    adRequestReturnsFromConnectorWithView(const std::shared_ptr<ZADMAdNetworkConnector>& connector,
                                          const std::shared_ptr<UIView>& view);
    void adRequestReturnsFromConnectorWithInterstitial(
        const std::shared_ptr<ZADMAdNetworkConnector>& connector,
        const std::shared_ptr<NSObject>& interstitial);
    // A native network's ad: the format makes its own ad of it (its assets loaded) before
    // the network wins; a format that cannot take it moves the waterfall on.
    void adRequestReturnsFromConnectorWithMediatedAd(
        const std::shared_ptr<ZADMAdNetworkConnector>& connector,
        const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd);
    void
    adRequestFailedFromConnectorWithError(const std::shared_ptr<ZADMAdNetworkConnector>& connector,
                                          const std::shared_ptr<NSError>& error);
    // Voids queued steps and stops the attempt's timer.
    void cancelPendingActions();

    std::shared_ptr<ZADSlotMediationEvents> slot() const { return slot_.lock(); }
    const std::shared_ptr<ZADMConfig>& config() const { return config_; }
    const std::shared_ptr<ZADAdType>& adType() const { return adType_; }
    const std::shared_ptr<ZADMAdNetworkConnector>& requestingConnector() const {
        return requestingConnector_;
    }
    const std::shared_ptr<ZADMAdNetworkConnector>& receivedConnector() const {
        return receivedConnector_;
    }
    bool requestInProgress() const { return requestInProgress_; }
    int64_t pendingActionGroup() const { return pendingActionGroup_; }
    const std::shared_ptr<NSObject>& lastMediatedInterstitial() const {
        return lastMediatedInterstitial_;
    }
    // The slot's last mediation configuration, kept even when it did not fit.
    const std::shared_ptr<ZADMConfig>& mediationConfiguration() const {
        return mediationConfiguration_;
    }
    void setMediationConfiguration(std::shared_ptr<ZADMConfig> config) {
        mediationConfiguration_ = std::move(config);
    }

private:
    ZADMAdManager() = default;

    void makeAdRequest();
    void makeAdRequestNow();
    // What the format's native networks are asked for, given to the connector.
    void configureNativeConnector(ZADMAdNetworkConnector& connector,
                                  ZADAdMediationDelegate& delegate, const ZADAd& ad,
                                  const std::shared_ptr<ZADMAdNetworkConfig>& entry);
    // Whether the load took the format's ad (an error is never taken).
    bool mediatedAdWasProcessed(const std::shared_ptr<ZADMAdNetworkConnector>& connector,
                                const std::shared_ptr<NSError>& error);
    std::shared_ptr<ZADMAdNetworkConfig> dequeueAdNetworkConfig();
    void reportNoFill();
    void notifyDelegateOfFailureToReceiveWithError(const std::shared_ptr<NSError>& error);
    void resetRequestingState();
    void adNetworkTimeoutHandler();
    // Whether the next network, if any, has its whole time-out before the load's deadline.
    bool nextAttemptFitsBeforeTheDeadline() const;
    // False when no attempt runs.
    bool endRequestingAttemptAsTimedOut();
    void waterfallDeadlineDidPass();
    bool
    shouldProcessResponseFromConnector(const std::shared_ptr<ZADMAdNetworkConnector>& connector);
    void
    updateAdapterTimingsForConnectorError(const std::shared_ptr<ZADMAdNetworkConnector>& connector,
                                          const std::shared_ptr<NSError>& error);
    // The attempt's exit code in the statistics and the log, and its fill status.
    void endAttempt(const ZADMAdNetworkConfig& entry, long exitCode);
    void recordFillStatus(const ZADMAdNetworkConfig& entry, long fillStatus);
    // The connector hears no more from this manager.
    void detach(const std::shared_ptr<ZADMAdNetworkConnector>& connector);
    // The old winner goes; the connector wins and its fill ping goes out.
    void makeWinner(const std::shared_ptr<ZADMAdNetworkConnector>& connector);
    // The latency report ("load_med"): the winner alone, with how long it took to answer,
    // and the load's earlier failures, each once, in order.
    using CSITiming = std::optional<std::pair<std::string, uint64_t>>;
    void startCSITiming();
    CSITiming endCSITimingOfAnsweringAdapter(const std::string& name);
    void reportCSIWinner(const CSITiming& timing);
    void noteCSIFailure(const CSITiming& timing);
    void endCSITimingWithFailedAdapter(const std::string& name);

    std::weak_ptr<ZADSlotMediationEvents> slot_;
    std::shared_ptr<ZADMConfig> config_;
    std::shared_ptr<ZADAdType> adType_;
    std::deque<std::shared_ptr<ZADMAdNetworkConfig>> adNetworkConfigQueue_;
    std::shared_ptr<ZADMAdNetworkConnector> requestingConnector_;
    std::shared_ptr<ZADMAdNetworkConnector> receivedConnector_;
    bool requestInProgress_ = false;
    std::shared_ptr<NSTimer> adNetworkTimeoutTimer_;
    ZADDeadline waterfallDeadline_;
    // When that deadline passes, on the engine clock (milliseconds).
    uint64_t waterfallDeadlineAt_ = 0;
    // The list is longer than the deadline lets run.
    bool waterfallCapped_ = false;
    int64_t pendingActionGroup_ = 0;
    std::shared_ptr<ZADCSITimeRecorder> timeRecorder_;
    std::vector<std::string> failedAdapterNamesAndDurations_;
    // A native network's answer, reported once the format took its ad.
    CSITiming nativeAnswerTiming_;
    std::shared_ptr<NSObject> lastMediatedInterstitial_;
    std::shared_ptr<ZADMConfig> mediationConfiguration_;
    ZADRateLimiter attemptLogLimiter_{"ZADMAdManager: mediation attempt lines",
                                      kMaximumAttemptLinesPerPeriod, kAttemptLogPeriod};
};
