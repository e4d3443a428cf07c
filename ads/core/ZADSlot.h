// The load engine behind every ad object: it takes a request through its load states,
// asks the core controller for the ad URL, has the fetcher fetch the response, renders an
// HTML ad in its own ad web view, reloads itself on a timer and tells its delegates how
// each load ended.
//
// The slot is a facade over its pieces (ads/core/slot/), which it owns:
//   ZADSlotLoadStateMachine   the load states and the table of moves between them
//   ZADSlotRequestParameters  the parameters of the ask for the ad URL (a pure function)
//   ZADSlotRequestInputs      most of what those parameters are made of
//   ZADSlotOwnerSize          what the owner hears of the ad's view and size
//   ZADSlotLoadStatistics     the application's and the ads' statistics a load carries
//   ZADSlotReadyAd            a ready ad or ad URL in the request's extras
//   ZADSlotAdURLAnswer        the core page's answer, read into the ad to fetch
//   ZADSlotHTMLAnswer, ZADSlotNetworkScriptAnswer, ZADSlotMediationAnswer,
//   ZADSlotCustomRenderingAnswer
//                             one for each kind of answer, which tell the load how it ends
//                             through ZADSlotAnswerRoad
//   ZADSlotReloadTimer        the reload timer
//   ZADSlotPauses             what stops and restarts it (the application's activity,
//                             full-screen presentations)
//   ZADSlotLoadLatency        the latency report of each load
//   ZADSlotRenderDeadline     the time an ad's page has to load
//   ZADSlotEventsImpl         what render and mediation tell and ask the slot, each
//                             through an interface of its own (ZADSlotAdViewEvents,
//                             ZADSlotMediationEvents)
//   ZADSlotTracking           impressions, clicks and the ad's screens
//   ZADSlotActiveView         active-view reporting
//   ZADSlotMRAIDBridge        what the ad's page hears (MRAID, volume), the interceptor
// The pieces share ZADSlotContext (the load state, the ads, the ad view and its delegate,
// the delegates, the ad type), which the slot keeps current; none of them calls the slot.
// The slot keeps the load road itself. The formats that own a slot hold it by
// ZADSlotControl, which is also the slot its delegates are told about.
//
// A load is under way in states 2 to 5; a second one then starts only when the slot
// delegate lets it preempt the first. A refusal of the slot delegate is reported to the
// load delegate; an invalidated slot, an inactive application (unless background loading
// is on) and a system below the minimum make a load do nothing, silently.
//
// An HTML ad's response may announce its size ("320x50"): an owner that answers its valid
// sizes takes it when it is one of them, with the ad view following the owner's bounds.
// The response may also switch off the page's scrolling and carry a debug text for the ad
// view.
//
// A request's extras may carry a ready ad ("_ad", with "_adHeaders") or an ad URL
// ("_requestUrl"), with "_orientation": the load then skips the core page. A mediation
// answer goes to the slot's mediation manager (ZADMSlotDelegate), which its owner makes
// with it; without one it fails as an answer no format mediates. A custom-rendered
// ad waits for a placement, and its refusal ends the load (state 7) so that the next one may start.
//
// Every load ends: the fetch within its own deadline (ZADAdFetcher), and the ad's page
// within ZADSlotRenderDeadline::kInterval of being handed to the ad view. An ad
// network's script page has as long to load, and as long again to paint once loaded.
//
// Every load start and end is one "ad:" line of the program's event log. Everything here
// runs on the main thread, except the latency recorder and request id the core controller
// reads and sets on its own queue; delegates are held weakly.
#pragma once

#include "ads/core/ZADAdFetcherDelegate.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADSDKCoreControllerDelegate.h"
#include "ads/core/ZADSlotParts.h"
#include "ads/core/slot/ZADSlotAnswerRoad.h"
#include "ads/core/slot/ZADSlotContext.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/core/slot/ZADSlotCustomRenderingAnswer.h"
#include "ads/core/slot/ZADSlotEventsImpl.h"
#include "ads/core/slot/ZADSlotHTMLAnswer.h"
#include "ads/core/slot/ZADSlotLoadLatency.h"
#include "ads/core/slot/ZADSlotLoadStateMachine.h"
#include "ads/core/slot/ZADSlotLoadStatistics.h"
#include "ads/core/slot/ZADSlotMediationAnswer.h"
#include "ads/core/slot/ZADSlotNetworkScriptAnswer.h"
#include "ads/core/slot/ZADSlotReloadTimer.h"
#include "ads/core/slot/ZADSlotRenderDeadline.h"
#include "platform/base/Locked.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class NSError;
class UIView;
class UIViewController;
class ZADActiveViewMonitor;
class ZADAd;
class ZADCSITimeRecorder;
class ZADCorrelator;
class ZADMSlotDelegate;
class ZADRequest;
class ZADSDKCorePage;
class ZADSlotActiveView;
class ZADSlotAdEventDelegate;
class ZADSlotAdKeyDelegate;
class ZADSlotAdLoadDelegate;
class ZADSlotAdResponseDelegate;
class ZADSlotAdView;
class ZADSlotDelegate;
class ZADSlotMRAIDBridge;
class ZADSlotStatistics;
class ZADSlotSwipeToViewController;
class ZADSlotTracking;
class ZADSlotWebViewDelegate;
class ZADStatisticDictionary;

class ZADSlot : public NSObject,
                public ZADAdFetcherDelegate,
                public ZADSDKCoreControllerDelegate,
                public ZADSlotControl,
                private ZADSlotAnswerRoad {
    NS_OBJECT(ZADSlot)
public:
    using AdStatistics = ZADSlotLoadStatistics::AdStatistics;
    using State = ZADSlotLoadStateMachine::State;
    using enum ZADSlotLoadStateMachine::State;
    static constexpr double kDefaultReloadInterval = ZADSlotReloadTimer::kDefaultInterval;

    // The owner makes the slot's rendering parts and mediation manager for it.
    static std::shared_ptr<ZADSlot> initWithParts(const ZADSlotParts::Maker& makeParts);
    ~ZADSlot() override;

    // The pieces.
    const std::shared_ptr<ZADSlotReloadTimer>& reloadTimer() const { return context_->reloadTimer; }
    const std::shared_ptr<ZADSlotTracking>& tracking() const override { return context_->tracking; }
    const std::shared_ptr<ZADSlotActiveView>& activeView() const override {
        return context_->activeView;
    }
    const std::shared_ptr<ZADSlotMRAIDBridge>& MRAIDBridge() const { return context_->MRAIDBridge; }
    // What render tells and asks the slot; a hold on it is a hold on the slot.
    std::shared_ptr<ZADSlotAdViewEvents> adViewEvents() override;
    // What mediation tells and asks the slot; a hold on it is a hold on the slot.
    std::shared_ptr<ZADSlotMediationEvents> mediationEvents();

    // The load road.
    // `nextRequest` = the request, then a load that is not a reload.
    void loadRequest(const std::shared_ptr<ZADRequest>& request) override;
    void loadNextRequestWithAutoRefresh(bool autoRefresh);
    bool isMakingRequest() const;

    // The core controller's questions and answers. The request parameters are
    // ZADSlotRequestParameters' of what ZADSlotRequestInputs gathers and the slot adds: the
    // ads' statistics count as sent once an ad arrives and go back to the application when
    // the load fails. The requested
    // ad type is the owner's kind (a banner view, an interstitial); a slot without such an
    // owner asks for plain ad records.
    // An answer is taken only while the slot waits for its ad URL (state 2; a ready ad
    // also in state 3), and only for the slot's last request id (the controller checks it
    // for every answer; each new ask clears it): an answer or a time-out of a load the slot
    // has moved on from (preempted, cancelled, ended) never ends the next one.
    std::shared_ptr<ZADCSITimeRecorder> adLoadActionTimeRecorder() override;
    std::optional<PlistValue::Dictionary> requestParameters() override;
    long requestedAdType() override;
    void setRequestID(const std::string& requestID) override;
    void loadAdURLWithParameters(const MessageParameters& parameters) override;
    // Starts the fetch of an ad (a ready one, or one made from the ad URL); empty headers
    // are none.
    void loadAdHeaders(const std::shared_ptr<ZADAd>& ad,
                       const PlistValue::Dictionary& headers) override;
    void invalidJavaScriptRequest() override;
    void failedJavaScriptFile() override;
    // The core page did not answer in time: the failure road with that error.
    void adURLRequestDidFailWithError(const std::shared_ptr<NSError>& error) override;

    // The fetcher's answers.
    void adFetcherDidFetchAd(ZADAdFetcher& fetcher, const std::shared_ptr<ZADAd>& ad) override;
    void adFetcherDidFailToFetchAdWithErrorResponseCode(ZADAdFetcher& fetcher,
                                                        const std::shared_ptr<ZADAd>& ad,
                                                        const std::shared_ptr<NSError>& error,
                                                        long responseCode) override;

    // The reload timer (ZADSlotReloadTimer).
    void scheduleAdReloadTimer() override;
    void deactivateReloadTimer();
    // The timer fired: loads again when the slot delegate agrees, else waits another period.
    void reloadCurrentRequest();
    bool isReloadTimerScheduled() const;

    // Ending.
    // Cancels the fetch and drops the loading ad; state 0.
    void cancelLoad();
    void cancelPendingActions();
    // The owner goes away: nothing more is loaded or reported (state 8).
    void cancelPendingAndFutureActions() override;
    // Lets go of the ad view and its delegate (state 8).
    void invalidate() override;

    // State entry points, the first the failure road.
    void
    didFailToReceiveAdWithErrorShouldCancelPendingActions(const std::shared_ptr<NSError>& error,
                                                          bool cancelPendingActions) override;
    void didReceiveValidAd() override;
    void willStartAdRendering() override;
    void willLoadAdHTMLInWebView() override;
    void didLoadAdHTMLInWebView() override;
    void invalidateState();

    // Ad events. A null error is reported as the internal request error.
    void adFailedToReceiveContentWithError(const std::shared_ptr<NSError>& error) override;
    void adFinishedLoadingContent() override;

    // The ad type; a new one with `reload` hides the ad view until the next ad and loads
    // again when the slot has loaded before.
    void setAdTypeAndReloadRequest(const std::shared_ptr<ZADAdType>& adType, bool reload) override;
    // Where a custom-rendered ad is shown (held weakly); a pending one is rendered there.
    void setPlacement(const std::shared_ptr<NSObject>& placement) override;
    // The ad's page switches its swipe to a full-screen view controller on and off
    // (ZADSlotSwipeToViewController, through ZADSlotAdViewEvents). On only with a view of
    // the owner's to carry the gesture and a controller to present from; processing the
    // next response switches it off.
    bool swipeToViewControllerEnabled() const;
    const std::shared_ptr<ZADSlotSwipeToViewController>& swipeToViewController() const {
        return context_->swipeToViewController;
    }
    // The ad shown came through mediation.
    bool isMediating() const override;

    // Mediation. The manager is made with the slot (null when its owner made none).
    const std::shared_ptr<ZADMSlotDelegate>& mediationManager() const {
        return context_->mediationManager;
    }
    // Refused (false) when the slot or the new type is an interstitial; else the winning
    // network's answer.
    bool changeAdTypeTo(const std::shared_ptr<ZADAdType>& adType);
    // With a valid ad only: the winning adapter's class name when mediating, else the
    // engine's own network's.
    std::optional<std::string> adNetworkClassName() const;
    // Only a mediated interstitial is presented this way.
    void presentMediatedInterstitialFromRootViewController(
        const std::shared_ptr<UIViewController>& root) override;
    // A mediation answer is being worked on (state 4; the ad's statistics say so).
    void willProcessMediationResponse() override;
    // The loading ad becomes the shown one: its impression is still to come, and the old
    // ad's active-view reporting ends.
    void finishedLoadingAdResponse(const std::shared_ptr<ZADAd>& ad) override;
    // Hands the ad's view to the slot delegate, which takes a size the ad announced (once)
    // when it is one of its valid sizes.
    void setViewForAdUsingView(const std::shared_ptr<UIView>& view) override;

    // The active view (ZADSlotActiveView).
    const std::shared_ptr<ZADActiveViewMonitor>& activeViewMonitor() const;
    const std::shared_ptr<ZADSDKCorePage>& SDKCoreWebView() const;

    std::shared_ptr<ZADSlot> wholeSlot() override { return self<ZADSlot>(); }

    // "<ZADSlot: 0x...>\nad unit ID:..."
    std::string description() const override;

    // Accessors.
    State state() const override { return context_->loadState.state(); }
    // Moves the load state as the transition table says.
    void setState(State state);
    std::shared_ptr<ZADSlotDelegate> slotDelegate() const { return context_->slotDelegate.lock(); }
    void setSlotDelegate(std::weak_ptr<ZADSlotDelegate> d) override {
        context_->slotDelegate = std::move(d);
    }
    std::shared_ptr<ZADSlotAdEventDelegate> adEventDelegate() const {
        return context_->adEventDelegate.lock();
    }
    void setAdEventDelegate(std::weak_ptr<ZADSlotAdEventDelegate> d) override {
        context_->adEventDelegate = std::move(d);
    }
    std::shared_ptr<ZADSlotAdLoadDelegate> adLoadDelegate() const { return adLoadDelegate_.lock(); }
    void setAdLoadDelegate(std::weak_ptr<ZADSlotAdLoadDelegate> d) override {
        adLoadDelegate_ = std::move(d);
    }
    std::shared_ptr<ZADSlotAdResponseDelegate> adResponseDelegate() const {
        return context_->adResponseDelegate.lock();
    }
    void setAdResponseDelegate(std::weak_ptr<ZADSlotAdResponseDelegate> d) override {
        context_->adResponseDelegate = std::move(d);
    }
    std::shared_ptr<ZADSlotAdKeyDelegate> adKeyDelegate() const {
        return context_->adKeyDelegate.lock();
    }
    void setAdKeyDelegate(std::weak_ptr<ZADSlotAdKeyDelegate> d) override {
        context_->adKeyDelegate = std::move(d);
    }
    std::shared_ptr<NSObject> placement() const override { return context_->placement.lock(); }
    const std::string& adUnitID() const override { return context_->adUnitID; }
    // Also names the slot's statistics.
    void setAdUnitID(std::string adUnitID) override;
    const std::shared_ptr<ZADSlotStatistics>& slotStats() const { return context_->slotStats; }
    // The application's statistics as this load's request took them.
    const PlistValue::Dictionary& applicationStatistics() const {
        return loadStatistics_.applicationStatistics();
    }
    const AdStatistics& pendingAdStatistics() const {
        return loadStatistics_.pendingAdStatistics();
    }
    const std::shared_ptr<ZADAdType>& adType() const override { return context_->adType; }
    std::string adTypeLogName() const { return context_->adTypeLogName(); }
    const std::shared_ptr<ZADRequest>& nextRequest() const { return nextRequest_; }
    void setNextRequest(std::shared_ptr<ZADRequest> request) { nextRequest_ = std::move(request); }
    const std::shared_ptr<ZADRequest>& loadingRequest() const override {
        return context_->loadingRequest;
    }
    const std::shared_ptr<ZADAd>& loadingAd() const { return context_->loadingAd; }
    const std::shared_ptr<ZADAd>& ad() const override { return context_->ad; }
    const std::shared_ptr<ZADAd>& pendingCustomRenderingAd() const {
        return customRenderingAnswer_.pendingAd();
    }
    const std::shared_ptr<ZADSlotAdView>& adView() const override { return context_->adView; }
    const std::shared_ptr<ZADSlotWebViewDelegate>& adViewDelegate() const {
        return context_->adViewDelegate;
    }
    const std::shared_ptr<ZADAdFetcher>& adFetcher() const { return adFetcher_; }
    std::string requestID() const override;
    double reloadInterval() const;
    // Values below one second turn reloading off (0).
    void setReloadInterval(double seconds);
    CGSize newAdSize() const { return context_->newAdSize; }
    void setNewAdSize(CGSize size) { context_->newAdSize = size; }
    bool hasAutoRefreshed() const override { return context_->hasAutoRefreshed; }
    bool reloadable() const override;
    void setReloadable(bool reloadable) override;
    void setEventLines(ZADSlotEventLines lines) override {
        context_->eventLines = std::move(lines);
    }
    bool manualImpressionsEnabled() const override { return manualImpressionsEnabled_; }
    void setManualImpressionsEnabled(bool enabled) override { manualImpressionsEnabled_ = enabled; }
    // Shared with the other slots of one page view: its value goes with every request.
    const std::shared_ptr<ZADCorrelator>& correlator() const override { return correlator_; }
    void setCorrelator(std::shared_ptr<ZADCorrelator> correlator) override {
        correlator_ = std::move(correlator);
    }

private:
    ZADSlot() = default;
    void setUp(const ZADSlotParts::Maker& makeParts);

    // Whether a load of the request may start (refusals by the slot delegate are reported).
    bool shouldMakeRequest(const std::shared_ptr<ZADRequest>& request);
    // A ready ad or ad URL in the request's extras, else the core controller.
    void requestAdFromExtrasOrCore();
    // Cancels the fetch, drops the shown ad; state 0.
    void resetRequestState();
    // Cancels and drops the fetcher: its answer never comes.
    void cancelFetch();
    bool isWaitingForAdURL() const;
    void processAdResponse(const std::shared_ptr<ZADAd>& ad);
    // What an answer piece tells its load (ZADSlotAnswerRoad).
    void didRefuseAdWithError(const std::shared_ptr<NSError>& error) override;
    void recordReceived(const std::string& how) const override;
    void startRenderDeadline() override;

    // What the pieces share with the slot, the pieces among it.
    std::shared_ptr<ZADSlotContext> context_ = std::make_shared<ZADSlotContext>();
    // One piece for each kind of answer.
    ZADSlotHTMLAnswer HTMLAnswer_{*context_, *this};
    ZADSlotNetworkScriptAnswer networkScriptAnswer_{*context_, *this};
    ZADSlotMediationAnswer mediationAnswer_{*context_, *this};
    ZADSlotCustomRenderingAnswer customRenderingAnswer_{*context_, *this};
    // What the layers above tell and ask the slot.
    ZADSlotEventsImpl events_{*context_, *this};
    // Runs while the state is rendering.
    ZADSlotRenderDeadline renderDeadline_{context_, *this};

    std::weak_ptr<ZADSlotAdLoadDelegate> adLoadDelegate_;
    std::shared_ptr<ZADRequest> nextRequest_;
    std::shared_ptr<ZADAdFetcher> adFetcher_;
    // The core controller reads and writes these on its own queue.
    Locked<std::string> requestID_;
    ZADSlotLoadLatency loadLatency_;
    ZADSlotLoadStatistics loadStatistics_;
    bool manualImpressionsEnabled_ = false;
    std::shared_ptr<ZADCorrelator> correlator_;
};
