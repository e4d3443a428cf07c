/*
 * Drives one hidden ad view through the core page's load and relays between that page and the
 * engine. A refresh on the main thread asks for the page and parks a one-time observer. The ad
 * view's callbacks move the state from requested to started, then to loaded or failed, and each
 * load's end sends the queued commands to the page and tells the parked observers on the main
 * queue. Navigations are filtered so that only the core page itself loads and, once it has loaded,
 * its zmsg messages go to the two handlers. Mutable state is touched only inside blocks on the
 * serial lock queue, so a later synchronous read sees every asynchronous write the same caller
 * made before it.
 */
#include "ads/render/corepage/ZADSDKCoreWebView.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/ZADSDKCoreWebViewNotification.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/corepage/ZADSDKCoreZMSGHandler.h"
#include "ads/render/zmsg/ZADActiveViewZMSGHandler.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "ads/signals/ZADActiveViewObserver.h"
#include "ads/signals/ZADCSI.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "platform/base/Check.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSURLRequest.h"

#include <algorithm>

namespace {

constexpr const char* kLockQueueLabel = "com.zivido.vazer.sdk-core-web-view";
constexpr const char* kLoadTimingAction = "load_ad_ios";
// From asking for the core page to its load's end.
constexpr const char* kLoadTimingVariable = "jsf_ios";

// May yield null; each caller checks the result before starting, ending or cancelling the
// variable.
std::shared_ptr<ZADCSITimeRecorder> loadTimeRecorder() {
    return ZADCSI::sharedInstance()->timeRecorderForAction(kLoadTimingAction);
}

} // namespace

ZADSDKCoreWebView::ZADSDKCoreWebView()
    : lockQueue_(dispatch_queue_create(kLockQueueLabel, DISPATCH_QUEUE_SERIAL)),
      adView_(ZADAdView::initEnginePageWithFrame(CGRectZero)),
      adViewDelegate_(ZADAdViewDelegate::init()),
      SDKCoreZMSGHandler_(ZADSDKCoreZMSGHandler::init()),
      activeViewZMSGHandler_(ZADActiveViewZMSGHandler::init()) {}

// Wiring is done here, after make<> has put the object under a shared pointer, because weakSelf
// and the cast to the delegate base both need that ownership; the constructor only builds the
// parts. The view starts hidden, and both the view and the core page handler are given weak
// pointers back to this object.
std::shared_ptr<ZADSDKCoreWebView> ZADSDKCoreWebView::init() {
    auto webView = make<ZADSDKCoreWebView>();
    webView->adView_->setHidden(true);
    webView->adView_->setDelegate(webView->weakSelf<ZADSDKCoreWebView>());
    webView->SDKCoreZMSGHandler_->setSDKCoreWebView(webView->weakSelf<ZADSDKCoreWebView>());
    webView->activeViewZMSGHandler_->setDelegate(
        std::static_pointer_cast<ZADActiveViewZMSGHandlerDelegate>(webView));
    return webView;
}

ZADSDKCoreWebView::~ZADSDKCoreWebView() {
    // The last owner may let go on any thread; the view is the main thread's, and so are
    // the page's delegate with its opener and the message handlers with their relays'
    // fetchers: they go there with it.
    ZADRunOnMainThread([adView = adView_, delegate = std::move(adViewDelegate_),
                        SDKCoreHandler = std::move(SDKCoreZMSGHandler_),
                        activeViewHandler = std::move(activeViewZMSGHandler_)] {
        // Clearing the delegate first stops the view from calling back into an object that is
        // being destroyed.
        adView->setDelegate({});
        adView->removeFromSuperview();
    });
}

std::string ZADSDKCoreWebView::SDKCoreURLString() {
    return ZADAdServer::URLForPath(kSDKCorePagePath);
}

void ZADSDKCoreWebView::refreshSDKCoreAndNotifyObserver(
    const std::shared_ptr<ZADSDKCoreWebViewNotification>& observer) {
    // The block holds only a weak pointer, so if the page is released before the main thread runs
    // the block, nothing happens and the observer is never added.
    ZADRunOnMainThread([weak = weakSelf<ZADSDKCoreWebView>(), observer] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        State current = self->state();
        // A load that has been asked for or is under way is not restarted, and the observer just
        // joins it. From NotLoaded, Loaded or LoadFailed, a fresh request goes out.
        if (current != LoadRequested && current != LoadStarted) {
            auto url = NSURL::URLWithString(SDKCoreURLString());
            if (!url) {
                // An ad server setting that makes no URL: the load has failed already.
                NSLog("ZADSDKCoreWebView: the core page's URL cannot be made from %@",
                      SDKCoreURLString());
                self->setState(LoadFailed);
            } else {
                if (auto recorder = loadTimeRecorder()) {
                    recorder->startTimingVariableWithName(kLoadTimingVariable);
                }
                // This is queued on the serial lock queue ahead of the observer's block below and
                // ahead of the view's callback that reads state(), so both see LoadRequested.
                // Example: from Loaded, a new observer is parked rather than told at once about
                // the earlier load.
                self->setState(LoadRequested);
                self->adView_->loadRequest(NSURLRequest::requestWithURL(url));
            }
        }
        // This is also reached when the URL failed; LoadFailed is queued first, so the observer is
        // told straight away.
        self->addObserverForOneTimeNotification(observer);
    });
}

void ZADSDKCoreWebView::addObserverForOneTimeNotification(
    const std::shared_ptr<ZADSDKCoreWebViewNotification>& observer) {
    if (!observer) {
        return;
    }
    auto self = this->self<ZADSDKCoreWebView>();
    // Expired entries are pruned on each add, and an observer already present is not added twice,
    // so it hears only once per load's end.
    dispatch_async(lockQueue_, [self, observer] {
        auto& observers = self->SDKCoreObservers_;
        std::erase_if(observers, [](const auto& kept) { return kept.expired(); });
        if (std::none_of(observers.begin(), observers.end(),
                         [&](const auto& kept) { return kept.lock() == observer; })) {
            observers.push_back(observer);
        }
        // A page that has already loaded or failed answers at once; otherwise the observer waits
        // for adViewDidFinishLoad or adViewDidFailLoadWithError.
        if (self->state_ == Loaded || self->state_ == LoadFailed) {
            self->notifyObserversOnLockQueue();
        }
    });
}

void ZADSDKCoreWebView::removeObserver(
    const std::shared_ptr<ZADSDKCoreWebViewNotification>& observer) {
    // This is synchronous, so once it returns, a later load's end cannot reach this observer;
    // expired entries are removed as well.
    dispatch_sync(lockQueue_, [&] {
        std::erase_if(SDKCoreObservers_, [&](const auto& kept) {
            auto held = kept.lock();
            return !held || held == observer;
        });
    });
}

void ZADSDKCoreWebView::notifyObserversOnLockQueue() {
    DCHECK_ON_QUEUE(lockQueue_);
    // Returns with the list kept while a load is under way, so observers added mid-load are still
    // there when it ends.
    if (state_ == LoadRequested || state_ == LoadStarted) {
        return;
    }
    auto self = this->self<ZADSDKCoreWebView>();
    for (auto& kept : SDKCoreObservers_) {
        // Each observer stays weak until the main queue runs the block, so one released in between
        // is skipped. The list is emptied right after, which makes the notice one-time.
        dispatch_async(dispatch_get_main_queue(), [self, kept] {
            if (auto observer = kept.lock()) {
                observer->didFinishLoadingSDKCoreInSDKCoreWebView(self);
            }
        });
    }
    SDKCoreObservers_.clear();
}

void ZADSDKCoreWebView::enqueueJavaScriptCommand(std::string command) {
    auto self = this->self<ZADSDKCoreWebView>();
    dispatch_async(lockQueue_, [self, command = std::move(command)]() mutable {
        // A failed page takes no new commands, but commands queued before the failure stay in the
        // deque.
        if (self->state_ == LoadFailed) {
            return;
        }
        // The oldest commands give way: what the engine asks last matters most.
        while (self->pendingJSCommands_.size() >= kMaximumPendingJSCommands) {
            self->pendingJSCommands_.pop_front();
        }
        self->pendingJSCommands_.push_back(std::move(command));
        // Commands are sent at once if the page has loaded; otherwise they wait for
        // adViewDidFinishLoad.
        self->dispatchPendingJavaScriptCommandsOnLockQueue();
    });
}

void ZADSDKCoreWebView::dispatchPendingJavaScriptCommands() {
    auto self = this->self<ZADSDKCoreWebView>();
    dispatch_async(lockQueue_, [self] { self->dispatchPendingJavaScriptCommandsOnLockQueue(); });
}

void ZADSDKCoreWebView::dispatchPendingJavaScriptCommandsOnLockQueue() {
    DCHECK_ON_QUEUE(lockQueue_);
    if (state_ != Loaded) {
        return;
    }
    for (auto& command : pendingJSCommands_) {
        // Each command is moved into its own main-queue block, so commands run in the page in
        // queue order; the emptied strings are then cleared.
        dispatch_async(dispatch_get_main_queue(), [adView = adView_, command = std::move(command)] {
            adView->executeJavaScriptAsynchronouslyFromString(command);
        });
    }
    pendingJSCommands_.clear();
}

void ZADSDKCoreWebView::postJSNotificationUserInfo(
    const std::string& name, const std::optional<PlistValue::Dictionary>& userInfo) {
    adView_->postJSNotificationUserInfo(name, userInfo);
}

void ZADSDKCoreWebView::setSDKCoreDelegate(std::weak_ptr<ZADSDKCoreZMSGHandlerDelegate> delegate) {
    SDKCoreZMSGHandler_->setDelegate(std::move(delegate));
}

ZADSDKCoreWebView::State ZADSDKCoreWebView::state() const {
    State current = NotLoaded;
    // This synchronous read runs after every block already queued, such as a pending setState.
    dispatch_sync(lockQueue_, [&] { current = state_; });
    return current;
}

void ZADSDKCoreWebView::setState(State state) {
    auto self = this->self<ZADSDKCoreWebView>();
    // The caller returns before the write happens, but any later read through the queue sees it.
    dispatch_async(lockQueue_, [self, state] { self->state_ = state; });
}

bool ZADSDKCoreWebView::hasSDKCoreLoadedAtLeastOnce() const {
    bool loaded = false;
    dispatch_sync(lockQueue_, [&] { loaded = hasSDKCoreLoadedAtLeastOnce_; });
    return loaded;
}

void ZADSDKCoreWebView::setHasSDKCoreLoadedAtLeastOnce(bool loaded) {
    auto self = this->self<ZADSDKCoreWebView>();
    dispatch_async(lockQueue_, [self, loaded] { self->hasSDKCoreLoadedAtLeastOnce_ = loaded; });
}

bool ZADSDKCoreWebView::adViewShouldStartLoadWithRequestNavigationType(
    ZADAdView& adView, const std::shared_ptr<NSURLRequest>& request,
    UIWebViewNavigationType navigationType) {
    // The state is read once; the transitions queued below do not change this copy.
    State current = state();
    // While the core page's load is under way, every other navigation is refused, such as a
    // redirect or a frame. A request without a URL is refused too.
    if (current == LoadStarted || !request || !request->URL()) {
        return false;
    }
    // This is an exact string match: the core page URL starts the load from any state except
    // LoadStarted.
    if (request->URL()->absoluteString() == SDKCoreURLString()) {
        setState(LoadStarted);
        return true;
    }
    // Before the page has loaded, and for anything that is not a notification URL, nothing is
    // loaded.
    if (current != Loaded || !ZADNSURLUtilities::zad_isNotificationURL(*request->URL())) {
        return false;
    }
    // Refused before any handler reads it, as an ad page's would be.
    const size_t bytes = request->URL()->absoluteString().size();
    // The message goes through the throttled log, so a burst of oversized messages does not flood
    // the output.
    if (bytes > ZADAdViewDelegate::kMaximumZMSGURLLength) {
        oversizedMessageLog_.write(NSString::stringWithFormat(
            "ZADSDKCoreWebView: refused a message of %lu bytes (at most %lu)",
            static_cast<unsigned long>(bytes),
            static_cast<unsigned long>(ZADAdViewDelegate::kMaximumZMSGURLLength)));
        return false;
    }
    auto adViewHandle = adView.self<ZADAdView>();
    // The core page handler is tried first. If either handler takes the message, it ends here and
    // never navigates.
    if (SDKCoreZMSGHandler_->handleRequestAdView(request, adViewHandle) ||
        activeViewZMSGHandler_->handleRequestAdView(request, adViewHandle)) {
        return false;
    }
    // Messages that neither handler knows fall to the plain ad view delegate's handling.
    return adViewDelegate_->adViewShouldStartLoadWithRequestNavigationType(adView, request,
                                                                           navigationType);
}

void ZADSDKCoreWebView::adViewDidFinishLoad(ZADAdView& adView) {
    // Only a finish during the core page's load counts; a finish in any other state changes
    // nothing here but is still forwarded.
    if (state() == LoadStarted) {
        if (auto recorder = loadTimeRecorder()) {
            recorder->endTimingVariableWithName(kLoadTimingVariable);
        }
        setState(Loaded);
        setHasSDKCoreLoadedAtLeastOnce(true);
    }
    adViewDelegate_->adViewDidFinishLoad(adView);
    auto self = this->self<ZADSDKCoreWebView>();
    // This is queued after the setState above, so sending and notifying see Loaded. Both steps
    // check the state themselves, so a finish outside the core page's load does only what that
    // state allows.
    dispatch_async(lockQueue_, [self] {
        self->dispatchPendingJavaScriptCommandsOnLockQueue();
        self->notifyObserversOnLockQueue();
    });
}

void ZADSDKCoreWebView::adViewDidFailLoadWithError(ZADAdView& adView,
                                                   const std::shared_ptr<NSError>& error) {
    std::string failingURL;
    // The failing URL stays empty when there is no error or when its user info holds no string
    // under the key.
    if (error) {
        auto found = error->userInfo().find(NSErrorFailingURLStringKey);
        if (found != error->userInfo().end() && found->second.string()) {
            failingURL = *found->second.string();
        }
    }
    // Before the page's load has started nothing else can be loading: a failure then (no
    // engine, a port the engine will not reach) is the core page's too, whatever its URL.
    if (failingURL == SDKCoreURLString() || state() == LoadRequested) {
        if (auto recorder = loadTimeRecorder()) {
            recorder->cancelTimingVariableWithName(kLoadTimingVariable);
        }
        // A failed page drops commands sent later, the notice below tells waiting observers, and a
        // refresh can try again.
        setState(LoadFailed);
    }
    adViewDelegate_->adViewDidFailLoadWithError(adView, error);
    auto self = this->self<ZADSDKCoreWebView>();
    // If the failure was not the core page's and its load is still under way, the notice waits for
    // that load's end.
    dispatch_async(lockQueue_, [self] { self->notifyObserversOnLockQueue(); });
}

void ZADSDKCoreWebView::setActiveViewObserverForActiveViewID(
    const std::shared_ptr<ZADActiveViewObserver>& observer, uint64_t activeViewID) {
    auto self = this->self<ZADSDKCoreWebView>();
    // The observer is captured weakly so the queued block does not extend its life; if it is gone
    // by the time the block runs, nothing is registered.
    dispatch_async(lockQueue_, [self, weakObserver = std::weak_ptr(observer), activeViewID] {
        auto observer = weakObserver.lock();
        // The first registration wins: an id whose observer is still alive keeps it. An id whose
        // observer has expired takes the new one.
        if (!observer || self->activeViewObserverOnLockQueue(activeViewID)) {
            return;
        }
        self->activeViewObservers_[activeViewID] = observer;
        self->runningActiveViewObserverIdentifiers_.insert(activeViewID);
    });
}

void ZADSDKCoreWebView::removeActiveViewObserverForActiveViewID(uint64_t activeViewID) {
    // Only the observer is removed; the id counts as running until the page untracks it or all are
    // cleared.
    dispatch_sync(lockQueue_, [&] { activeViewObservers_.erase(activeViewID); });
}

void ZADSDKCoreWebView::clearAllActiveViewInstances() {
    std::vector<std::shared_ptr<ZADActiveViewObserver>> formerObservers;
    // Live observers are collected under the queue and told after the block returns. Their
    // callbacks therefore run on the caller's thread and can call back into this object without a
    // dispatch_sync on a queue that is already held.
    dispatch_sync(lockQueue_, [&] {
        runningActiveViewObserverIdentifiers_.clear();
        for (const auto& [activeViewID, weakObserver] : activeViewObservers_) {
            if (auto observer = weakObserver.lock()) {
                formerObservers.push_back(std::move(observer));
            }
        }
        activeViewObservers_.clear();
    });
    for (const auto& observer : formerObservers) {
        observer->activeViewMonitoringDidStop();
    }
}

bool ZADSDKCoreWebView::isActiveViewRunning() const {
    bool running = false;
    dispatch_sync(lockQueue_, [&] { running = !runningActiveViewObserverIdentifiers_.empty(); });
    return running;
}

std::shared_ptr<ZADActiveViewObserver>
ZADSDKCoreWebView::activeViewObserverOnLockQueue(uint64_t activeViewID) const {
    DCHECK_ON_QUEUE(lockQueue_);
    auto found = activeViewObservers_.find(activeViewID);
    // An entry whose observer has been released reads as none.
    return found == activeViewObservers_.end() ? nullptr : found->second.lock();
}

void ZADSDKCoreWebView::activeViewZMSGHandlerDidReceiveVisibilityNotificationForActiveViewID(
    ZADActiveViewZMSGHandler&, bool visible, int64_t activeViewID) {
    // Ids are the page's numbers: one below zero names no unit.
    if (activeViewID < 0) {
        return;
    }
    auto self = this->self<ZADSDKCoreWebView>();
    // The id is cast only after the sign check, so the cast keeps its value. The lookup happens on
    // the lock queue and the call on the main queue.
    dispatch_async(lockQueue_, [self, visible, id = static_cast<uint64_t>(activeViewID)] {
        if (auto observer = self->activeViewObserverOnLockQueue(id)) {
            dispatch_async(dispatch_get_main_queue(),
                           [observer, visible] { observer->activeViewVisibilityChanged(visible); });
        }
    });
}

void ZADSDKCoreWebView::activeViewZMSGHandlerDidReceiveUntrackNotificationForActiveViewID(
    ZADActiveViewZMSGHandler&, int64_t activeViewID) {
    if (activeViewID < 0) {
        return;
    }
    auto self = this->self<ZADSDKCoreWebView>();
    dispatch_async(lockQueue_, [self, id = static_cast<uint64_t>(activeViewID)] {
        self->runningActiveViewObserverIdentifiers_.erase(id);
        // The observer is looked up before the erase so it can still be told that the unit
        // stopped. Its running id is removed too, so isActiveViewRunning turns false once no other
        // id is running.
        auto observer = self->activeViewObserverOnLockQueue(id);
        self->activeViewObservers_.erase(id);
        if (observer) {
            dispatch_async(dispatch_get_main_queue(),
                           [observer] { observer->activeViewMonitoringDidStop(); });
        }
    });
}
