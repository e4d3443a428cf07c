// What an answer piece (ads/core/slot/ZADSlot*Answer), and the piece through which render
// and mediation say how an answer turned out (ZADSlotEventsImpl), tell the load they work
// for: how the load ends or goes on. The slot implements it; those pieces know the slot by
// this alone. Main thread.
#pragma once

#include <memory>
#include <string>

class NSError;
class UIView;
class ZADAd;

class ZADSlotAnswerRoad {
public:
    virtual ~ZADSlotAnswerRoad() = default;

    // The failure road: the load ends with the error, cancelling what else is pending when
    // asked.
    virtual void
    didFailToReceiveAdWithErrorShouldCancelPendingActions(const std::shared_ptr<NSError>& error,
                                                          bool cancelPendingActions) = 0;
    // The load has ended without an ad, nothing else undone: state 7, the load delegate told.
    virtual void didRefuseAdWithError(const std::shared_ptr<NSError>& error) = 0;
    // The load delegate hears of a failure; a null error is the internal request error.
    virtual void adFailedToReceiveContentWithError(const std::shared_ptr<NSError>& error) = 0;
    // The load has a valid ad: its latency goes out, state 6.
    virtual void didReceiveValidAd() = 0;
    // The "received" line of the program's event log, `how` said after it.
    virtual void recordReceived(const std::string& how) const = 0;
    // The answer's ad becomes the shown one.
    virtual void finishedLoadingAdResponse(const std::shared_ptr<ZADAd>& ad) = 0;
    // The ad's page goes into the ad view now: the rendering state, its deadline and a page
    // the user has not touched.
    virtual void willLoadAdHTMLInWebView() = 0;
    // The ad's page has loaded: it becomes the shown ad, its load time is noted and the page
    // hears the volume.
    virtual void didLoadAdHTMLInWebView() = 0;
    // The load ended with the ad shown: impressions are watched for and the load delegate
    // is told.
    virtual void adFinishedLoadingContent() = 0;
    // A page that loads in the fetching state ends under the render deadline all the same.
    virtual void startRenderDeadline() = 0;
    // The owner is handed the ad's view (and takes a size the ad announced).
    virtual void setViewForAdUsingView(const std::shared_ptr<UIView>& view) = 0;
    // The reload timer runs again, if the slot may reload.
    virtual void scheduleAdReloadTimer() = 0;
    // A mediation answer is being worked on (state 4; the ad's statistics say so).
    virtual void willProcessMediationResponse() = 0;

    // The response delegate's answer acted on: false when it failed the load (its error) or
    // took the answer itself, so the answer goes no further.
    bool goesOnAfterResponseDelegate(bool process, const std::shared_ptr<NSError>& error);
};
