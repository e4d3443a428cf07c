// The process-wide owner of the hidden core page, whose script builds every ad URL and
// delivers the server's constants. A load controller asks for its ad URL with buildAdURL;
// the controller keeps the page loaded and fresh, sends the page one call per request
// ("ROZU_getAd(<parameters as JSON>);") under a request id (1, 2 ... in order of sending),
// and hands the page's answer for that id back to the one that asked, on the main thread.
//
// Freshness: the page is (re)loaded at a request when it never loaded, failed, or was last
// asked for more than an hour (3,600,000 ms of the engine clock) before; each reload makes
// the loaded page first receive "ROZU_getSdkConstants(...)". Requests that arrive before
// the page has loaded wait, in order; a failed load fails them all.
//
// Time-out: a request that has no answer kAdURLRequestTimeout seconds after buildAdURL
// (the page never loads, never calls back, or forgets the id) is ended with a request
// error of code 5; an answer that comes later for its id is ignored. 15 s lets a slow
// core page load (seconds on a weak network) and its script answer, while a slot does not
// wait past its own reload interval.
//
// The constants are stored under "/zivido/ads/" and their names (the readers read them at
// the moment of use, with their own defaults); a few go to the objects that use them.
//
// Core web views are also lent to active-view monitoring: a shared one (fresh after the
// page asks for a reload) or, when the constants say so, a new one per use; views whose
// active-view work still runs when their ad is done wait in a small unload cache.
//
// The controller makes its core pages (the ad-URL page and those it lends) with the maker
// it was made with: the rendering layer's web view, which the engine's composition root
// installs for the shared controller at start-up; a test's set-up installs a page of its own.
//
// Every field lives on the controller's own serial queue. The shared controller is first
// asked for on the main thread (its core page's web view is a view). The load controllers
// (a banner and its web view behind each) and the pages are let go on the main thread
// only, wherever the queue drops its last reference to one. The page's load and
// its answers for each request id are "ad:" lines of the program's event log; a page or a
// waterfall that makes requests without end gets only so many of the latter written.
#pragma once

#include "ads/core/ZADSDKCoreWebViewNotification.h"
#include "ads/core/ZADSDKCoreZMSGHandlerDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/dispatch/MainThreadPtr.h"
#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DispatchQueue;
class ZADRateLimiter;
class ZADSDKCoreControllerDelegate;
class ZADSDKCorePage;

class ZADSDKCoreController : public NSObject,
                             public ZADSDKCoreWebViewNotification,
                             public ZADSDKCoreZMSGHandlerDelegate {
    NS_OBJECT(ZADSDKCoreController)
public:
    static constexpr const char* kSettingsPrefix = "/zivido/ads/";
    // Past this age (engine clock milliseconds) the page is reloaded at the next request.
    static constexpr uint64_t kStalePageInterval = 3'600'000;
    static constexpr double kAdURLRequestTimeout = 15;
    // The requests' "ad:" lines (sent, answered, timed out): at most this many in any
    // period of kRequestLogPeriod seconds, however many asks a waterfall makes.
    static constexpr size_t kMaximumRequestLinesPerPeriod = 32;
    static constexpr double kRequestLogPeriod = 10;

    // A new core page, not loaded; main thread (a web view is a view).
    using CorePageMaker = std::function<std::shared_ptr<ZADSDKCorePage>()>;

    // Made on first ask with the installed core page maker; there must be one by then.
    static std::shared_ptr<ZADSDKCoreController> sharedInstance();
    // How the shared controller, when it is made, makes its core pages. Installed before the
    // engine is used; it outlasts resetForTesting, as the engine's set-up does.
    static void installCorePageMaker(CorePageMaker makeCorePage);
    // Lets go of the shared controller and its web views (between tests).
    static void resetForTesting();

    // Any thread. The answer comes later through the delegate.
    void buildAdURL(const std::shared_ptr<ZADSDKCoreControllerDelegate>& delegate);
    // Any thread. The load controller has moved on (a waterfall let it go): its ask, still
    // waiting for the page or sent, is dropped and nothing answers it; the controller
    // keeps it no longer.
    void cancelBuildAdURL(const std::shared_ptr<ZADSDKCoreControllerDelegate>& delegate);
    // The parameters made JSON-safe, as compact JSON; "" when they cannot be written.
    static std::string
    adRequestParameterJSONFromParameters(const PlistValue::Dictionary& parameters);

    // Active-view lending; main thread (a lent web view may be made).
    std::shared_ptr<ZADSDKCorePage> SDKCoreWebViewForActiveViewProcessing();
    void finishedUsingSDKCoreWebViewForActiveViewProcessing(
        const std::shared_ptr<ZADSDKCorePage>& webView);
    void cacheRunningActiveViewWebView(const std::shared_ptr<ZADSDKCorePage>& webView);
    void removeFinishedActiveViewWebViews();

    double activeViewSamplingInterval() const;
    void setActiveViewSamplingInterval(double seconds);
    double swipeToViewSamplingInterval() const;
    void setSwipeToViewSamplingInterval(double seconds);
    std::shared_ptr<ZADSDKCorePage> activeSDKCoreWebView() const;
    // The ids whose call was sent and whose answer is awaited.
    std::vector<std::string> pendingBuildAdURLRequestIDs() const;
    size_t activeViewUnloadCacheMaxSize() const;
    bool useNewWebViewsForActiveViewProcessing() const;

    void didFinishLoadingSDKCoreInSDKCoreWebView(
        const std::shared_ptr<ZADSDKCorePage>& webView) override;

    void sdkCoreZMSGHandlerLoadAdURLWithRequestIDParameters(const std::string& requestID,
                                                            const Parameters& parameters) override;
    void sdkCoreZMSGHandlerLoadAdWithRequestIDParameters(
        const std::string& requestID, const PlistValue::Dictionary& fetchedAd) override;
    void sdkCoreZMSGHandlerDidReceiveInvalidAdWithRequestIDParameters(
        const std::string& requestID, const Parameters& parameters) override;
    void sdkCoreZMSGHandlerDidLoadSDKConstants(const Parameters& constants) override;
    void sdkCoreZMSGHandlerDidReceiveSDKCoreUpdateNotification() override;

private:
    explicit ZADSDKCoreController(CorePageMaker makeCorePage);

    // A load controller on its way, with the ticket its time-out knows it by.
    struct Waiting {
        MainThreadPtr<ZADSDKCoreControllerDelegate> delegate;
        uint64_t ticket = 0;
    };

    void attemptRefresh();
    // Lock queue. Drops every ask of the load controller.
    void forgetAsksOf(const MainThreadPtr<ZADSDKCoreControllerDelegate>& delegate);
    // Lock queue. Whether one more of the requests' lines may be written now.
    bool admitsRequestLine();
    // Lock queue. Sends the call for one load controller.
    void asynchronouslyRequestURLForDelegate(Waiting waiting);
    // Takes out the load controller waiting under the id; null for an unknown id.
    MainThreadPtr<ZADSDKCoreControllerDelegate> takeDelegateForRequestID(const std::string& id);
    // Hands the page's answer to the load controller waiting under the id (an unknown id
    // reaches nobody): `onQueue` with it on the lock queue, then `onMain` on the main queue
    // while it still exists.
    void answerRequestID(const std::string& requestID,
                         std::function<void(ZADSDKCoreControllerDelegate&)> onQueue,
                         std::function<void(ZADSDKCoreControllerDelegate&)> onMain);
    // Calls the load controller on the main queue with the answer to its ask under
    // `requestID` (empty: an ask the page never got), unless it has gone or asked again
    // meanwhile.
    void answerOnMainQueue(const MainThreadPtr<ZADSDKCoreControllerDelegate>& delegate,
                           const std::string& requestID,
                           std::function<void(ZADSDKCoreControllerDelegate&)> call);
    // Main thread: whether the load controller has an ask waiting for the page.
    bool isWaitingForThePage(const ZADSDKCoreControllerDelegate& delegate) const;
    // Ends the request of that ticket, if still unanswered, with the time-out error.
    void timeOutTicket(uint64_t ticket);
    void storeConstants(const Parameters& constants);
    // A field's value, read on the lock queue (the caller waits).
    template <class T> T readOnLockQueue(const T& field) const;
    // Sets a field on the lock queue (the caller goes on).
    template <class T> void writeOnLockQueue(T ZADSDKCoreController::*field, T value);

    const CorePageMaker makeCorePage_;
    std::shared_ptr<DispatchQueue> lockQueue_;
    // On the lock queue only.
    MainThreadPtr<ZADSDKCorePage> activeSDKCoreWebView_;
    std::vector<Waiting> pendingActiveWebViewLoadDelegates_;
    std::map<std::string, Waiting> pendingBuildAdURLDelegates_;
    uint64_t requestID_ = 1;
    uint64_t nextTicket_ = 1;
    uint64_t lastWebViewRefreshTimestamp_ = 0;
    bool SDKConstantsNeedReload_ = true;
    // A (re)load was asked for and its end not yet logged.
    bool awaitingLoadOutcome_ = false;
    MainThreadPtr<ZADSDKCorePage> activeViewSDKCoreWebView_;
    bool SDKCoreUpdateHandled_ = false;
    bool useNewWebViewsForActiveViewProcessing_ = false;
    std::vector<MainThreadPtr<ZADSDKCorePage>> activeViewSDKCoreWebViews_;
    size_t activeViewUnloadCacheMaxSize_ = 3;
    double activeViewSamplingInterval_ = 0.4;
    double swipeToViewSamplingInterval_ = 0;
    std::unique_ptr<ZADRateLimiter> requestLineLimiter_;
};
