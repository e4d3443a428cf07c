// The core page's web view: one hidden ad view that loads the ad server's core page, runs
// the engine's commands in it once it has loaded, and turns the page's zmsg messages into
// calls on the core page's handler and the active-view handler.
//
// States: 0 not loaded, 1 load requested, 2 the core page's load started, 3 loaded,
// 4 load failed. A refresh (from 0, 3 or 4) asks for the page. The only navigation ever
// allowed is a load of the core page itself, unless one has started (then everything is
// refused: a redirect, a frame); once it has loaded, the page's zmsg messages go to the
// handlers and never load; one longer than an ad page's may be is refused unread (the log
// tells its length, throttled). Commands wait for state 3 (the 50 newest at most); in
// state 4 new ones are dropped. One-time observers hear of each load's end.
//
// Every field but the log lives on the view's own serial queue; web-view callbacks, loads and
// scripts run on the main thread, and observers are called there.
#pragma once

#include "ads/core/ZADSDKCorePage.h"
#include "ads/render/adview/ZADAdViewDelegate.h"
#include "ads/render/zmsg/ZADActiveViewZMSGHandlerDelegate.h"
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/ThrottledLog.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DispatchQueue;
class ZADActiveViewObserver;
class ZADActiveViewZMSGHandler;
class ZADAdView;
class ZADSDKCoreWebViewNotification;
class ZADSDKCoreZMSGHandler;

class ZADSDKCoreWebView : public ZADAdViewDelegate,
                          public ZADActiveViewZMSGHandlerDelegate,
                          public ZADSDKCorePage {
    NS_OBJECT(ZADSDKCoreWebView)
public:
    static constexpr size_t kMaximumPendingJSCommands = 50;
    // How often at most the log tells of messages refused for their length, in seconds.
    static constexpr double kOversizedMessageLogPeriod = 10;
    static constexpr const char* kSDKCorePagePath = "/zmads/static/sdk/native/sdk-core-v40.html";

    static std::shared_ptr<ZADSDKCoreWebView> init();
    ~ZADSDKCoreWebView() override;

    // The core page on the ad server the engine is set to.
    static std::string SDKCoreURLString();

    // Main thread. Asks for the core page unless a load is already under way, then adds
    // the observer (which may be null).
    void refreshSDKCoreAndNotifyObserver(
        const std::shared_ptr<ZADSDKCoreWebViewNotification>& observer) override;
    // Any thread. The observer hears of one load's end: at once when the page has loaded or
    // failed, else when the load under way ends. It is kept weakly: the usual observer is
    // the controller that owns this page, and a page that never ends its load must not
    // keep its owner. Null is ignored.
    void addObserverForOneTimeNotification(
        const std::shared_ptr<ZADSDKCoreWebViewNotification>& observer) override;
    void removeObserver(const std::shared_ptr<ZADSDKCoreWebViewNotification>& observer);

    // Any thread. The command runs in the page, in order, once it has loaded.
    void enqueueJavaScriptCommand(std::string command) override;
    // Hands the waiting commands to the page, when it has loaded.
    void dispatchPendingJavaScriptCommands();
    // Calls the page's ROZU_ReceiveMessage (see ZADAdView).
    void postJSNotificationUserInfo(const std::string& name,
                                    const std::optional<PlistValue::Dictionary>& userInfo) override;

    State state() const override;
    void setState(State state);
    bool hasSDKCoreLoadedAtLeastOnce() const override;
    void setHasSDKCoreLoadedAtLeastOnce(bool loaded);

    // Active-view units of the page, by id: an observer is kept weakly, and an id counts
    // as running from its first observer until the page untracks it or all are cleared.
    void
    setActiveViewObserverForActiveViewID(const std::shared_ptr<ZADActiveViewObserver>& observer,
                                         uint64_t activeViewID) override;
    void removeActiveViewObserverForActiveViewID(uint64_t activeViewID) override;
    void clearAllActiveViewInstances() override;
    bool isActiveViewRunning() const override;

    const std::shared_ptr<ZADAdView>& adView() const { return adView_; }
    const std::shared_ptr<ZADSDKCoreZMSGHandler>& SDKCoreZMSGHandler() const {
        return SDKCoreZMSGHandler_;
    }
    // Sets the core page handler's delegate.
    void setSDKCoreDelegate(std::weak_ptr<ZADSDKCoreZMSGHandlerDelegate> delegate) override;
    const std::shared_ptr<ZADActiveViewZMSGHandler>& activeViewZMSGHandler() const {
        return activeViewZMSGHandler_;
    }

    // The hidden ad view's callbacks.
    bool
    adViewShouldStartLoadWithRequestNavigationType(ZADAdView& adView,
                                                   const std::shared_ptr<NSURLRequest>& request,
                                                   UIWebViewNavigationType navigationType) override;
    void adViewDidFinishLoad(ZADAdView& adView) override;
    void adViewDidFailLoadWithError(ZADAdView& adView,
                                    const std::shared_ptr<NSError>& error) override;

    // The active-view handler's callbacks.
    void activeViewZMSGHandlerDidReceiveVisibilityNotificationForActiveViewID(
        ZADActiveViewZMSGHandler& handler, bool visible, int64_t activeViewID) override;
    void activeViewZMSGHandlerDidReceiveUntrackNotificationForActiveViewID(
        ZADActiveViewZMSGHandler& handler, int64_t activeViewID) override;

private:
    ZADSDKCoreWebView();

    // On the lock queue: the observers hear of the load's end, unless it is under way.
    void notifyObserversOnLockQueue();
    void dispatchPendingJavaScriptCommandsOnLockQueue();
    // The observer of an id, null when it has none or its observer is gone. Lock queue.
    std::shared_ptr<ZADActiveViewObserver>
    activeViewObserverOnLockQueue(uint64_t activeViewID) const;

    std::shared_ptr<DispatchQueue> lockQueue_;
    std::shared_ptr<ZADAdView> adView_;
    std::shared_ptr<ZADAdViewDelegate> adViewDelegate_;
    std::shared_ptr<ZADSDKCoreZMSGHandler> SDKCoreZMSGHandler_;
    std::shared_ptr<ZADActiveViewZMSGHandler> activeViewZMSGHandler_;

    // On the lock queue only.
    State state_ = NotLoaded;
    bool hasSDKCoreLoadedAtLeastOnce_ = false;
    std::deque<std::string> pendingJSCommands_;
    std::vector<std::weak_ptr<ZADSDKCoreWebViewNotification>> SDKCoreObservers_;
    std::map<uint64_t, std::weak_ptr<ZADActiveViewObserver>> activeViewObservers_;
    std::set<uint64_t> runningActiveViewObserverIdentifiers_;

    // Main thread.
    ThrottledLog oversizedMessageLog_{"ZADSDKCoreWebView: messages refused for their length",
                                      kOversizedMessageLogPeriod};
};
