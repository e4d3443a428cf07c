// The core page as the loading core uses it: the hidden page that builds ad URLs and
// delivers the server's constants (for the core controller), and that active-view
// monitoring borrows (for the slot). The rendering layer implements it (its core page web
// view); whoever makes the core controller hands it how to make one, so the core never
// names the web view.
//
// States: 0 not loaded, 1 load requested, 2 the core page's load started, 3 loaded,
// 4 load failed.
#pragma once

#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZADActiveViewObserver;
class ZADSDKCoreWebViewNotification;
class ZADSDKCoreZMSGHandlerDelegate;

class ZADSDKCorePage {
public:
    enum State : int64_t {
        NotLoaded = 0,
        LoadRequested = 1,
        LoadStarted = 2,
        Loaded = 3,
        LoadFailed = 4,
    };

    virtual ~ZADSDKCorePage() = default;

    // Main thread. Asks for the core page unless a load is already under way, then adds
    // the observer (which may be null).
    virtual void refreshSDKCoreAndNotifyObserver(
        const std::shared_ptr<ZADSDKCoreWebViewNotification>& observer) = 0;
    // Any thread. The observer (kept weakly) hears of one load's end: at once when the
    // page has loaded or failed, else when the load under way ends.
    virtual void addObserverForOneTimeNotification(
        const std::shared_ptr<ZADSDKCoreWebViewNotification>& observer) = 0;
    // Any thread. The command runs in the page, in order, once it has loaded.
    virtual void enqueueJavaScriptCommand(std::string command) = 0;
    // Calls the page's ROZU_ReceiveMessage.
    virtual void
    postJSNotificationUserInfo(const std::string& name,
                               const std::optional<PlistValue::Dictionary>& userInfo) = 0;
    virtual State state() const = 0;
    virtual bool hasSDKCoreLoadedAtLeastOnce() const = 0;
    // Where the page's answers go (kept weakly).
    virtual void setSDKCoreDelegate(std::weak_ptr<ZADSDKCoreZMSGHandlerDelegate> delegate) = 0;

    // Active-view units of the page, by id: an observer is kept weakly, and an id counts
    // as running from its first observer until the page untracks it or all are cleared.
    virtual void
    setActiveViewObserverForActiveViewID(const std::shared_ptr<ZADActiveViewObserver>& observer,
                                         uint64_t activeViewID) = 0;
    virtual void removeActiveViewObserverForActiveViewID(uint64_t activeViewID) = 0;
    // Forgets every unit; their observers hear that monitoring stopped, on this thread.
    virtual void clearAllActiveViewInstances() = 0;
    virtual bool isActiveViewRunning() const = 0;
};
