/*
 * Runs one slot's mediation waterfall: the network configs of a ZADMConfig are tried one at a
 * time, each through a connector whose class the ad's mediation delegate names.
 * mediateForAdTypeConfig fills the queue and starts a whole-load deadline. makeAdRequest posts
 * makeAdRequestNow to the main queue, and each attempt gets its own time-out timer. A connector
 * callback either makes the answering connector the winner (receivedConnector_) and tells the
 * slot, or records the failure and posts the next attempt. Exit codes and fill statuses go to the
 * slot's statistics and the event log, latency goes to the CSI recorder, and a load that runs out
 * of networks or time sends the no-fill pings.
 */
#include "ads/mediation/ZADMAdManager.h"

#include "ads/base/NSTimer+ZADWeakTargetAdditions.h"
#include "ads/base/ZADAbsoluteTime.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdMediationDelegate.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotMediationEvents.h"
#include "ads/mediation/ZADClickTrackerCollection+Mediation.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/mediation/ZADMConfig.h"
#include "ads/mediation/ZADMediatedNativeAd.h"
#include "ads/mediation/ZADSlot+Mediation.h"
#include "ads/signals/ZADCSI.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "ads/signals/ZADSlotStatistics.h"
#include "platform/base/Check.h"
#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

#include <algorithm>
#include <utility>

namespace {
// The class the mediation delegate names must be this one or inherit from it before it is
// allocated.
constexpr const char* kConnectorBaseClass = "ZADMAdNetworkConnector";
// Passed as the tolerance, in seconds, of each attempt's time-out timer.
constexpr double kTimeoutTolerance = 0.01;

// One exit code is recorded per attempt in the slot statistics and the log line; exitCodeMeaning
// gives the text used in the log.
enum ExitCode : long { Filled = 0, NoFill = 1, Error = 2, TimedOut = 3, NoAdapter = 4 };
// Fill statuses have a numbering of their own: an error is 2 as an exit code but 6 as a fill
// status.
enum FillStatus : long {
    FillFilled = 0,
    FillNoFill = 1,
    FillTimedOut = 2,
    FillNoAdapter = 3,
    FillError = 6
};

const char* exitCodeMeaning(long code) {
    switch (code) {
    case Filled:
        return "filled";
    case NoFill:
        return "no fill";
    case Error:
        return "error";
    case TimedOut:
        return "timed out";
    // Any other value, 4 included, reads as no adapter.
    default:
        return "no adapter";
    }
}

// A connector of the class the format names: the base class or one of its subclasses.
std::shared_ptr<ZADMAdNetworkConnector> connectorOfClassNamed(const std::string& name) {
    const Class* cls = NSClassFromString(name);
    if (!cls || (cls->name != kConnectorBaseClass &&
                 !ClassRegistry::shared().inherits(*cls, kConnectorBaseClass))) {
        return nullptr;
    }
    // If the allocated object is not a ZADMAdNetworkConnector the cast yields null, and
    // makeAdRequestNow treats that like an unknown class.
    return std::dynamic_pointer_cast<ZADMAdNetworkConnector>(cls->alloc());
}
} // namespace

std::shared_ptr<ZADMAdManager>
ZADMAdManager::initWithSlot(const std::shared_ptr<ZADSlotMediationEvents>& slot) {
    auto manager = make<ZADMAdManager>();
    manager->slot_ = slot;
    // One recorder serves every load of this manager; its variables are started again for each
    // attempt.
    manager->timeRecorder_ = ZADCSI::sharedInstance()->timeRecorderForAction("load_med");
    return manager;
}

ZADMAdManager::~ZADMAdManager() {
    // Connectors hold this manager weakly; clearing the link keeps their late callbacks from
    // reaching a manager being destroyed.
    for (const auto& connector : {requestingConnector_, receivedConnector_}) {
        if (connector) {
            connector->setAdManager({});
        }
    }
    if (adNetworkTimeoutTimer_) {
        adNetworkTimeoutTimer_->invalidate();
    }
}

// The slot's side.

void ZADMAdManager::processMediationAdResponse(const std::shared_ptr<ZADAd>& ad) {
    DCHECK_ON_MAIN_THREAD();
    if (auto owner = slot()) {
        ZADSlotMediation::processMediationAdResponse(*owner, ad, *this);
    }
}

bool ZADMAdManager::changeAdTypeTo(const std::shared_ptr<ZADAdType>& adType) {
    DCHECK_ON_MAIN_THREAD();
    adType_ = adType;
    // adType_ is stored even when there is no winner to resize, so the next attempt loads with the
    // new type.
    if (!adType || !receivedConnector_ || !receivedConnector_->adapter()) {
        return false;
    }
    // Returns true only when the adapter gives back a value for the new size.
    return receivedConnector_->adapter()->changeAdSizeTo(adType->adSize()).has_value();
}

void ZADMAdManager::presentInterstitialFromRootViewController(
    const std::shared_ptr<UIViewController>& root) {
    DCHECK_ON_MAIN_THREAD();
    if (receivedConnector_ && receivedConnector_->adapter()) {
        receivedConnector_->adapter()->presentInterstitialFromRootViewController(root);
    }
}

void ZADMAdManager::cancel() {
    auto self = this->self<ZADMAdManager>();
    // Raising pendingActionGroup_ voids any queued makeAdRequestNow, and the attempt's timer is
    // stopped.
    ZADRunOnMainThread([self] { self->cancelPendingActions(); });
    // A network of the cancelled load may still answer late: it reaches this manager no
    // more, so it cannot stop the time-out of the next load's attempt.
    for (const auto& connector : {requestingConnector_, receivedConnector_}) {
        if (connector) {
            connector->askAdapterToStopBeingDelegate();
            connector->setAdManager({});
        }
    }
    requestingConnector_.reset();
    receivedConnector_.reset();
    // Stopping the whole-load deadline keeps it from reporting a time-out for the cancelled load.
    waterfallDeadline_.stop();
    // Clears requestInProgress_, so the next mediateForAdTypeConfig starts a fresh waterfall
    // instead of only storing its config.
    ZADRunOnMainThread([self] { self->resetRequestingState(); });
}

std::optional<std::string> ZADMAdManager::winningAdapterClassName() const {
    return receivedConnector_ ? std::optional(receivedConnector_->currentAdapterName())
                              : std::nullopt;
}

// The waterfall.

void ZADMAdManager::mediateForAdTypeConfig(std::shared_ptr<ZADAdType> adType,
                                           std::shared_ptr<ZADMConfig> config) {
    // These are stored before the in-progress check, so a mediation that arrives mid-load changes
    // the type, time-out and config used by later attempts of that load, while the queue stays the
    // old list.
    adType_ = std::move(adType);
    config_ = std::move(config);
    if (requestInProgress_) {
        return;
    }
    // The queue is a copy, so popping it leaves config_ unchanged.
    adNetworkConfigQueue_.assign(config_->adNetworkConfigs().begin(),
                                 config_->adNetworkConfigs().end());
    if (auto owner = slot()) {
        owner->slotStats()->resetTimingAdapters();
        owner->slotStats()->resetFillStatus();
    }
    // The latency report names this load's failures only.
    failedAdapterNamesAndDurations_.clear();
    // No configured network is cut short: each may use its whole time-out. A list long
    // enough to pass the ceiling loses the networks that do not fit: a server must not
    // hold one load open for hours.
    const auto attempts = std::count_if(adNetworkConfigQueue_.begin(), adNetworkConfigQueue_.end(),
                                        [](const auto& entry) { return entry->adapterClass(); });
    // Example: three entries with adapters and a 10 s time-out want 30 s; the deadline is then 30
    // s plus kWaterfallMargin, unless 30 s passes kMaximumWaterfallTime, in which case the ceiling
    // replaces it.
    const double wanted = static_cast<double>(attempts) * config_->adNetworkTimeout();
    waterfallCapped_ = wanted > kMaximumWaterfallTime;
    const double deadline = std::min(wanted, kMaximumWaterfallTime) + kWaterfallMargin;
    // Stored as an absolute monotonic time so nextAttemptFitsBeforeTheDeadline can look ahead; the
    // timer below ends the load at that moment.
    waterfallDeadlineAt_ =
        ZADMonotonicTimeInMilliseconds() + static_cast<uint64_t>(deadline * 1000);
    // The capture is weak, so a manager released before the deadline is not kept alive by this
    // timer.
    waterfallDeadline_.startWithIntervalAction(deadline, [weak = weakSelf<ZADMAdManager>()] {
        if (auto self = weak.lock()) {
            self->waterfallDeadlineDidPass();
        }
    });
    makeAdRequest();
}

void ZADMAdManager::makeAdRequest() {
    // Marked at once, so that a second mediation meanwhile only stores its configuration.
    requestInProgress_ = true;
    const int64_t group = pendingActionGroup_;
    // The group is captured at posting; if cancelPendingActions runs before the block does, the
    // group no longer matches and the block does nothing.
    dispatch_async(dispatch_get_main_queue(), [weak = weakSelf<ZADMAdManager>(), group] {
        auto self = weak.lock();
        if (self && self->pendingActionGroup_ == group) {
            self->makeAdRequestNow();
        }
    });
}

void ZADMAdManager::makeAdRequestNow() {
    auto owner = slot();
    // Without a slot or a config nothing can be loaded: the in-progress flag is cleared and no
    // failure is reported.
    if (!owner || !config_) {
        resetRequestingState();
        return;
    }
    const auto& ad = owner->ad();
    auto mediationDelegate = ad ? ad->mediationDelegate() : nullptr;
    auto connector = mediationDelegate
                         ? connectorOfClassNamed(mediationDelegate->connectorClassForAd(*ad))
                         : nullptr;
    // An ad without a delegate, an unknown class name and a class that is not a connector all end
    // the load the same way: no-fill pings, then a mediation adapter error.
    if (!connector) {
        resetRequestingState();
        reportNoFill();
        notifyDelegateOfFailureToReceiveWithError(
            ZADRequestError::errorWithCode(ZADRequestError::MediationAdapterError));
        return;
    }
    // A network starts only with its whole time-out before the load's deadline; the first
    // that does not fit ends the load there, as the deadline itself would, rather than be
    // cut short.
    if (!nextAttemptFitsBeforeTheDeadline()) {
        // This path ends any running attempt, empties the queue and reports a Timeout error
        // instead of starting an attempt that would be cut short.
        waterfallDeadlineDidPass();
        return;
    }
    // Entries without an adapter class are used up and logged inside dequeueAdNetworkConfig; null
    // means the list is exhausted.
    auto entry = dequeueAdNetworkConfig();
    if (!entry) {
        resetRequestingState();
        reportNoFill();
        notifyDelegateOfFailureToReceiveWithError(
            ZADRequestError::errorWithCode(ZADRequestError::MediationNoFill));
        return;
    }
    requestInProgress_ = true;
    connector->initWithConfigNetworkConfig(config_, entry);
    configureNativeConnector(*connector, *mediationDelegate, *ad, entry);
    connector->setUpAdapter();
    // The manager link is set after setup and is weak; detach clears it later.
    connector->setAdManager(weakSelf<ZADMAdManager>());
    requestingConnector_ = connector;
    // A timer left over from the previous attempt must not fire for this one.
    if (adNetworkTimeoutTimer_) {
        adNetworkTimeoutTimer_->invalidate();
    }
    // The timer holds the manager: an attempt ends even when nothing else holds on.
    adNetworkTimeoutTimer_ =
        ZADWeakTargetAdditions::zad_scheduledTimerWithTimeIntervalRepeatsToleranceBlock(
            config_->adNetworkTimeout(), false, kTimeoutTolerance,
            [self = self<ZADMAdManager>(),
             weakConnector = std::weak_ptr(connector)](const std::shared_ptr<NSTimer>&) {
                // A timer whose attempt has already ended, because its connector answered or was
                // replaced, does nothing.
                if (weakConnector.lock() == self->requestingConnector_) {
                    self->adNetworkTimeoutHandler();
                }
            });
    // The request is started last, after the timer, so an adapter that answers at once still finds
    // requestingConnector_ set and a timer to stop.
    connector->getAdFromAdapterWithType(adType_);
}

void ZADMAdManager::configureNativeConnector(ZADMAdNetworkConnector& connector,
                                             ZADAdMediationDelegate& delegate, const ZADAd& ad,
                                             const std::shared_ptr<ZADMAdNetworkConfig>& entry) {
    // A native express view says it per network (its template IDs), an ad loader once for
    // all; the other connectors take neither.
    auto configuration = delegate.adLoaderConfigurationForAdNetworkConfiguration(ad, entry);
    // The per-network configuration takes precedence; the per-ad one is only the fallback.
    if (!configuration) {
        configuration = delegate.adLoaderConfigurationForAd(ad);
    }
    if (configuration) {
        connector.setAdLoaderConfiguration(std::move(configuration));
    }
}

std::shared_ptr<ZADMAdNetworkConfig> ZADMAdManager::dequeueAdNetworkConfig() {
    auto owner = slot();
    while (!adNetworkConfigQueue_.empty()) {
        auto entry = std::move(adNetworkConfigQueue_.front());
        adNetworkConfigQueue_.pop_front();
        if (owner) {
            // Timing starts for every entry, so an entry without an adapter is timed and then
            // ended at once with NoAdapter.
            owner->slotStats()->startTimingAdapter();
        }
        if (entry->adapterClass()) {
            // CSI timing runs only for entries that will actually be tried.
            startCSITiming();
            return entry;
        }
        endAttempt(*entry, NoAdapter);
        recordFillStatus(*entry, FillNoAdapter);
    }
    return nullptr;
}

bool ZADMAdManager::nextAttemptFitsBeforeTheDeadline() const {
    // When no entry with an adapter remains the answer is true, so makeAdRequestNow reaches the
    // no-fill ending rather than a time-out.
    const bool attemptLeft = std::any_of(adNetworkConfigQueue_.begin(), adNetworkConfigQueue_.end(),
                                         [](const auto& entry) { return entry->adapterClass(); });
    const auto timeout = static_cast<uint64_t>(config_->adNetworkTimeout() * 1000);
    // Example: with the deadline at 50,000 ms, the clock at 42,000 ms and a 10 s time-out, 52,000
    // is more than 50,000, so the attempt does not start.
    return !attemptLeft || ZADMonotonicTimeInMilliseconds() + timeout <= waterfallDeadlineAt_;
}

void ZADMAdManager::adNetworkTimeoutHandler() {
    // The waterfall moves on only when an attempt was actually running.
    if (endRequestingAttemptAsTimedOut()) {
        makeAdRequest();
    }
}

bool ZADMAdManager::endRequestingAttemptAsTimedOut() {
    auto connector = requestingConnector_;
    if (!connector) {
        return false;
    }
    // The attempt is charged as timed out in both its exit code and its fill status, and its
    // latency joins the list of failures.
    endAttempt(*connector->networkConfig(), TimedOut);
    recordFillStatus(*connector->networkConfig(), FillTimedOut);
    endCSITimingWithFailedAdapter(connector->currentAdapterName());
    resetRequestingState();
    // The adapter is asked to stop calling back before the connector is let go.
    connector->askAdapterToStopBeingDelegate();
    // The shown winner keeps its link to this manager so its refreshes still arrive.
    if (connector != receivedConnector_) {
        detach(connector);
    }
    requestingConnector_.reset();
    return true;
}

void ZADMAdManager::waterfallDeadlineDidPass() {
    // An attempt runs, or its native ad's assets load (the attempt answered, its time-out
    // stopped, and it is not yet the winner).
    if (!requestInProgress_ && !requestingConnector_) {
        return;
    }
    // A step still queued (between two attempts) is voided with the rest of the list.
    cancelPendingActions();
    // Returns false when only a queued step was pending; the rest of this method still ends the
    // load.
    endRequestingAttemptAsTimedOut();
    // Logged only when the ceiling, not the networks' own time-outs, cut the list short.
    if (waterfallCapped_ && !adNetworkConfigQueue_.empty()) {
        NSLog("ZADMAdManager: the load reached its ceiling of %@ s; %@ networks not tried",
              kMaximumWaterfallTime, adNetworkConfigQueue_.size());
    }
    adNetworkConfigQueue_.clear();
    resetRequestingState();
    reportNoFill();
    notifyDelegateOfFailureToReceiveWithError(
        ZADRequestError::errorWithCode(ZADRequestError::Timeout));
}

bool ZADMAdManager::shouldProcessResponseFromConnector(
    const std::shared_ptr<ZADMAdNetworkConnector>& connector) {
    // Answers from connectors that were detached or replaced are ignored.
    if (!connector || (connector != requestingConnector_ && connector != receivedConnector_)) {
        return false;
    }
    // Only the running attempt's own answer ends it (and its time-out); the shown network
    // refreshing itself meanwhile leaves the attempt to run on.
    if (connector == requestingConnector_) {
        resetRequestingState();
    }
    return true;
}

void ZADMAdManager::adRequestReturnsFromConnectorWithView(
    const std::shared_ptr<ZADMAdNetworkConnector>& connector, const std::shared_ptr<UIView>& view) {
    DCHECK_ON_MAIN_THREAD();
    if (!shouldProcessResponseFromConnector(connector)) {
        return;
    }
    // The exit code is logged as Filled even for the winner's own refresh; only a new winner is
    // timed, recorded as filled and promoted.
    endAttempt(*connector->networkConfig(), Filled);
    if (connector != receivedConnector_) {
        reportCSIWinner(endCSITimingOfAnsweringAdapter(connector->currentAdapterName()));
        recordFillStatus(*connector->networkConfig(), FillFilled);
        makeWinner(connector);
    }
    if (auto owner = slot()) {
        // An ad that comes from the shown network's own refresh is announced as such before the
        // view is swapped.
        if (connector->didNetworkRefresh()) {
            owner->mediatedAdNetworkAutoRefreshed();
        }
        // The slot hears these three calls in this order: the view is set, then the ad is valid,
        // then its content has loaded.
        owner->setViewForAdUsingView(view);
        owner->didReceiveValidAd();
        owner->adFinishedLoadingContent();
    }
}

void ZADMAdManager::adRequestReturnsFromConnectorWithInterstitial(
    const std::shared_ptr<ZADMAdNetworkConnector>& connector,
    const std::shared_ptr<NSObject>& interstitial) {
    DCHECK_ON_MAIN_THREAD();
    if (!shouldProcessResponseFromConnector(connector)) {
        return;
    }
    // Unlike the view path, a refresh by the winner writes no new exit code here.
    if (connector != receivedConnector_) {
        endAttempt(*connector->networkConfig(), Filled);
        recordFillStatus(*connector->networkConfig(), FillFilled);
        reportCSIWinner(endCSITimingOfAnsweringAdapter(connector->currentAdapterName()));
        makeWinner(connector);
    }
    // Only the latest interstitial object is held.
    lastMediatedInterstitial_ = interstitial;
    if (auto owner = slot()) {
        owner->didReceiveValidAd();
        owner->adFinishedLoadingContent();
    }
    requestingConnector_.reset();
}

void ZADMAdManager::adRequestReturnsFromConnectorWithMediatedAd(
    const std::shared_ptr<ZADMAdNetworkConnector>& connector,
    const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd) {
    DCHECK_ON_MAIN_THREAD();
    // A native answer that comes after a winner already exists, or one with a null ad, is dropped.
    if (!shouldProcessResponseFromConnector(connector) || receivedConnector_ || !mediatedAd) {
        return;
    }
    // The network answered now; it wins only once the format took its ad.
    nativeAnswerTiming_ = endCSITimingOfAnsweringAdapter(connector->currentAdapterName());
    auto owner = slot();
    const auto& ad = owner ? owner->ad() : nullptr;
    auto mediationDelegate = ad ? ad->mediationDelegate() : nullptr;
    // The network's pings go with the ad, whichever connector wins later loads.
    mediatedAd->addClickHandler([connector] { connector->reportClick(); });
    mediatedAd->addImpressionHandler([connector] { connector->reportImpression(); });
    const bool processing =
        mediationDelegate &&
        mediationDelegate->adProcessMediatedAdWithCompletionHandler(
            *ad, mediatedAd,
            [weak = weakSelf<ZADMAdManager>(), connector](const std::shared_ptr<NSError>& error) {
                auto self = weak.lock();
                return self && self->mediatedAdWasProcessed(connector, error);
            });
    // Taken when there is no delegate or the delegate declines; the answer then counts as a
    // failure and the next attempt is posted.
    if (!processing) {
        noteCSIFailure(nativeAnswerTiming_);
        makeAdRequest();
    }
}

bool ZADMAdManager::mediatedAdWasProcessed(const std::shared_ptr<ZADMAdNetworkConnector>& connector,
                                           const std::shared_ptr<NSError>& error) {
    DCHECK_ON_MAIN_THREAD();
    // A load cancelled or moved on meanwhile takes nothing from it.
    if (connector != requestingConnector_) {
        return false;
    }
    // A rejected ad counts as an error and the waterfall moves on to the next network.
    if (error) {
        noteCSIFailure(nativeAnswerTiming_);
        endAttempt(*connector->networkConfig(), Error);
        recordFillStatus(*connector->networkConfig(), FillError);
        if (connector != receivedConnector_) {
            detach(connector);
        }
        requestingConnector_.reset();
        makeAdRequest();
        return false;
    }
    endAttempt(*connector->networkConfig(), Filled);
    recordFillStatus(*connector->networkConfig(), FillFilled);
    reportCSIWinner(nativeAnswerTiming_);
    requestingConnector_.reset();
    makeWinner(connector);
    if (auto owner = slot()) {
        owner->didReceiveValidAd();
        owner->adFinishedLoadingContent();
    }
    return true;
}

void ZADMAdManager::adRequestFailedFromConnectorWithError(
    const std::shared_ptr<ZADMAdNetworkConnector>& connector,
    const std::shared_ptr<NSError>& error) {
    DCHECK_ON_MAIN_THREAD();
    // A late answer of a network whose turn ended was counted when it ended.
    if (!shouldProcessResponseFromConnector(connector)) {
        return;
    }
    const bool refreshed = connector->didNetworkRefresh();
    // A refresh failure is not an attempt of this load, so it adds no CSI failure.
    if (connector == requestingConnector_ && !refreshed) {
        endCSITimingWithFailedAdapter(connector->currentAdapterName());
    }
    // The running attempt is dropped whichever connector failed, unless that attempt is the
    // winner.
    if (requestingConnector_ && requestingConnector_ != receivedConnector_) {
        detach(requestingConnector_);
    }
    requestingConnector_.reset();
    // When the shown winner fails its own refresh and the type is not an interstitial, the failure
    // goes to the slot and the waterfall stops; an interstitial falls through and tries the next
    // network.
    if (adType_ && !adType_->isInterstitial() && refreshed) {
        // The shown network failed its own refresh: the load ends here.
        auto failure = ZADRequestError::errorWithCodeCustomMessage(
            ZADRequestError::ServerError, error ? error->localizedDescription() : std::string());
        if (auto owner = slot()) {
            owner->mediatedAdNetworkRefreshDidFailWithError(failure);
        }
        return;
    }
    updateAdapterTimingsForConnectorError(connector, error);
    makeAdRequest();
}

void ZADMAdManager::updateAdapterTimingsForConnectorError(
    const std::shared_ptr<ZADMAdNetworkConnector>& connector,
    const std::shared_ptr<NSError>& error) {
    // Only ZADRequestError's own NoFill code counts as no fill; a null error or any other code
    // counts as an error. For example, a no-fill error from another domain records exit code 2 and
    // fill status 6.
    const bool noFill = error && error->domain() == ZADRequestError::kDomain &&
                        error->code() == ZADRequestError::NoFill;
    endAttempt(*connector->networkConfig(), noFill ? NoFill : Error);
    recordFillStatus(*connector->networkConfig(), noFill ? FillNoFill : FillError);
}

void ZADMAdManager::endAttempt(const ZADMAdNetworkConfig& entry, long exitCode) {
    auto owner = slot();
    if (owner) {
        // Statistics are kept for every attempt; only the log lines are limited.
        owner->slotStats()->endTimingAdapterWithExitCode(exitCode);
    }
    // However long the server's list, a load writes only so many lines.
    if (!attemptLogLimiter_.admit()) {
        return;
    }
    const Class* adapterClass = entry.adapterClass();
    // Text that comes from the server is cut to excerpts before it is logged.
    EventLog::record(
        "ad", "mediation " + ZADMAdNetworkConfig::textExcerpt(config_ ? config_->appKey() : "") +
                  " network " +
                  NSLogExcerpt(entry.networkID(), ZADMAdNetworkConfig::kMaximumTextExcerpt) +
                  (adapterClass ? " (" + adapterClass->name + ")" : std::string()) +
                  ": exit code " + std::to_string(exitCode) + " " + exitCodeMeaning(exitCode));
}

void ZADMAdManager::recordFillStatus(const ZADMAdNetworkConfig& entry, long fillStatus) {
    if (auto owner = slot()) {
        // A missing allocation ID is sent as empty text.
        owner->slotStats()->endTimingAdapterWithFillStatusAllocationID(
            fillStatus, entry.allocationID().value_or(""));
    }
}

void ZADMAdManager::detach(const std::shared_ptr<ZADMAdNetworkConnector>& connector) {
    // The connector's manager, normally this one, loses its queued steps and its attempt timer, so
    // a makeAdRequest meant to run must come after detach.
    if (auto manager = connector->adManager()) {
        manager->cancelPendingActions();
    }
    connector->setAdManager({});
}

void ZADMAdManager::makeWinner(const std::shared_ptr<ZADMAdNetworkConnector>& connector) {
    // The load is won, so the whole-load deadline must not fire.
    waterfallDeadline_.stop();
    if (receivedConnector_) {
        detach(receivedConnector_);
    }
    receivedConnector_ = connector;
    // Fill is reported only for a new winner.
    receivedConnector_->reportFill();
}

void ZADMAdManager::reportNoFill() {
    std::optional<std::string> durations;
    std::optional<std::string> exitCodes;
    std::optional<std::string> fillStatus;
    if (auto owner = slot()) {
        const auto& statistics = owner->slotStats();
        // Each parameter is read before its reset, so the statistics start empty for the next
        // load.
        durations = statistics->adapterDurationsParameter();
        exitCodes = statistics->adapterExitCodesParameter();
        statistics->resetTimingAdapters();
        fillStatus = statistics->adapterFillStatusParameter();
        statistics->resetFillStatus();
    }
    ZADClickTrackerCollectionMediation::trackNoFillURLsOfConfigDurationsExitCodesFillStatus(
        *ZADClickTrackerCollection::sharedInstance(), *config_, durations, exitCodes, fillStatus);
}

void ZADMAdManager::notifyDelegateOfFailureToReceiveWithError(
    const std::shared_ptr<NSError>& error) {
    waterfallDeadline_.stop();
    if (auto owner = slot()) {
        // The false asks the slot not to cancel its pending actions.
        owner->didFailToReceiveAdWithErrorShouldCancelPendingActions(error, false);
    }
}

void ZADMAdManager::resetRequestingState() {
    // Unlike cancelPendingActions, this leaves queued steps valid and ends only the attempt's
    // timer and the in-progress flag.
    if (auto timer = std::exchange(adNetworkTimeoutTimer_, nullptr)) {
        timer->invalidate();
    }
    requestInProgress_ = false;
}

void ZADMAdManager::cancelPendingActions() {
    // Every step posted by makeAdRequest carries the group it was posted under; raising the group
    // voids those still queued.
    ++pendingActionGroup_;
    if (auto timer = std::exchange(adNetworkTimeoutTimer_, nullptr)) {
        timer->invalidate();
    }
}

// The latency report.

void ZADMAdManager::startCSITiming() {
    if (timeRecorder_) {
        // "mls" is ended when a network answers and "mlf" when it fails; whichever ends the
        // attempt cancels the other.
        timeRecorder_->startTimingVariableWithName("mls");
        timeRecorder_->startTimingVariableWithName("mlf");
    }
}

ZADMAdManager::CSITiming ZADMAdManager::endCSITimingOfAnsweringAdapter(const std::string& name) {
    // With no recorder or an empty adapter name there is no timing, so no winner is reported
    // later.
    if (!timeRecorder_ || name.empty()) {
        return std::nullopt;
    }
    const uint64_t duration = timeRecorder_->durationAfterEndTimingVariableWithName("mls");
    timeRecorder_->cancelTimingVariableWithName("mlf");
    // Example: an adapter named Net that answers after 420 ms gives (Net, 420), which is reported
    // as "Net.420".
    return std::pair(name, duration);
}

void ZADMAdManager::reportCSIWinner(const CSITiming& timing) {
    if (!timeRecorder_ || !timing) {
        return;
    }
    timeRecorder_->setCustomizedParameterValueForKey(
        timing->first + "." + std::to_string(timing->second), "mediation_network_succeed");
    // Only this load's failures go with its winner, never an earlier load's.
    if (failedAdapterNamesAndDurations_.empty()) {
        timeRecorder_->removeCustomizedParameterForKey("mediation_networks_fail");
        return;
    }
    std::string failures;
    for (const auto& piece : failedAdapterNamesAndDurations_) {
        // The pieces are joined with dots: failures A after 300 ms and B after 500 ms give
        // "A.300.B.500".
        failures += (failures.empty() ? "" : ".") + piece;
    }
    timeRecorder_->setCustomizedParameterValueForKey(failures, "mediation_networks_fail");
    // Cleared once reported, so the next winner carries only failures that came after this one.
    failedAdapterNamesAndDurations_.clear();
}

void ZADMAdManager::noteCSIFailure(const CSITiming& timing) {
    if (timing) {
        // The name and the duration are stored as two separate pieces, and the join keeps them in
        // order.
        failedAdapterNamesAndDurations_.push_back(timing->first);
        failedAdapterNamesAndDurations_.push_back(std::to_string(timing->second));
    }
}

void ZADMAdManager::endCSITimingWithFailedAdapter(const std::string& name) {
    if (!timeRecorder_ || name.empty()) {
        return;
    }
    timeRecorder_->cancelTimingVariableWithName("mls");
    const uint64_t duration = timeRecorder_->durationAfterEndTimingVariableWithName("mlf");
    noteCSIFailure(std::pair(name, duration));
}
