#include "ads/core/slot/ZADSlotActiveView.h"

#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSDKCorePage.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/slot/ZADSlotContext.h"
#include "ads/core/slot/ZADSlotMRAIDBridge.h"
#include "ads/core/slot/ZADSlotTracking.h"
#include "ads/signals/ZADActiveViewMonitor.h"
#include "ads/signals/ZADAdViewActiveViewReporter.h"
#include "ads/signals/ZADApplication.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIWindow.h"

#include <utility>

std::shared_ptr<ZADSlotActiveView>
ZADSlotActiveView::initWithContextAdView(const std::shared_ptr<ZADSlotContext>& context,
                                         const std::shared_ptr<ZADSlotAdView>& adView) {
    auto activeView = make<ZADSlotActiveView>();
    activeView->context_ = context;
    activeView->monitoredView_ = adView->view();
    adView->activeViewReporter()->setObserver(
        std::static_pointer_cast<ZADAdViewActiveViewMonitoring>(activeView));
    return activeView;
}

bool ZADSlotActiveView::canEnableActiveViewMonitoring() const {
    auto context = ZADSlotContext::whileSlotLives(context_);
    const auto& ad = context ? context->ad : nullptr;
    return ad && ad->responseType() != ZADAd::Mediation &&
           context->tracking->viewHasMadeImpression() &&
           (ad->activeViewConfigurations() || context->MRAIDBridge->isMRAIDEnabled() ||
            sendActiveViewMessagesToAdView_);
}

void ZADSlotActiveView::startActiveViewReportingIfEnabled() {
    if (!canEnableActiveViewMonitoring()) {
        return;
    }
    if (!monitor_) {
        createActiveViewMonitor();
    }
    if (!monitor_) {
        return;
    }
    monitor_->sample();
    if (auto view = monitor_->monitoredView(); view && view->window()) {
        monitor_->startMonitoring();
    }
}

void ZADSlotActiveView::createActiveViewMonitor() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    monitor_ = ZADActiveViewMonitor::initWithViewAdFormatActiveViewConfiguration(
        monitoredView_.lock(), context->adType->isInterstitial() ? "interstitial_mb" : "banner_mb",
        context->ad->activeViewConfigurations(),
        [] { return ZADSDKCoreController::sharedInstance()->activeViewSamplingInterval(); });
    if (!monitor_) {
        return;
    }
    if (!sendActiveViewMessagesToAdView_) {
        activeViewID_ = ZADApplication::sharedInstance()->nextActiveViewID();
        const auto controller = ZADSDKCoreController::sharedInstance();
        SDKCoreWebViewLender_ = controller;
        SDKCoreWebView_ = controller->SDKCoreWebViewForActiveViewProcessing();
        if (SDKCoreWebView_) {
            SDKCoreWebView_->setActiveViewObserverForActiveViewID(
                std::static_pointer_cast<ZADActiveViewObserver>(self<ZADSlotActiveView>()),
                activeViewID_);
        }
    }
    monitor_->setDelegate(
        std::static_pointer_cast<ZADActiveViewMonitorDelegate>(self<ZADSlotActiveView>()));
}

void ZADSlotActiveView::finishActiveViewReporting() {
    unloadActiveViewMonitor();
    if (auto page = std::exchange(SDKCoreWebView_, nullptr)) {
        page->removeActiveViewObserverForActiveViewID(activeViewID_);
        // Given back to the controller that lent it, while it lives: a banner going at the
        // process's exit must not make a new shared controller after the old one has gone.
        if (auto lender = std::exchange(SDKCoreWebViewLender_, {}).lock()) {
            lender->finishedUsingSDKCoreWebViewForActiveViewProcessing(page);
        }
    }
}

void ZADSlotActiveView::unloadActiveViewMonitor() {
    if (!monitor_) {
        return;
    }
    // Built while the monitor is still this slot's, so that the state names its unit.
    sendActiveViewCommand(
        activeViewJSCommandWithParams(monitor_->activeViewStateWithUnloadedFlag(true)));
    auto monitor = std::exchange(monitor_, nullptr);
    monitor->setDelegate({});
    monitor->stopMonitoring();
}

void ZADSlotActiveView::sendActiveViewCommand(const std::optional<std::string>& command) {
    if (!command) {
        return;
    }
    if (sendActiveViewMessagesToAdView_) {
        auto context = ZADSlotContext::whileSlotLives(context_);
        if (const auto& adView = context ? context->adView : nullptr) {
            adView->executeJavaScriptAsynchronouslyFromString(*command);
        }
    } else if (SDKCoreWebView_) {
        SDKCoreWebView_->enqueueJavaScriptCommand(*command);
    }
}

std::optional<std::string> ZADSlotActiveView::activeViewJSCommandWithParams(
    const std::optional<PlistValue::Dictionary>& params) {
    if (!params) {
        return std::nullopt;
    }
    auto json = ZADJSONAdditions::zad_JSONStringPretty(*params, true);
    if (json.hasError()) {
        return std::nullopt;
    }
    return NSString::stringWithFormat("%@(%@)", std::string("ROZU_updateActiveView"),
                                      std::move(json).value());
}

// Where the ad is seen.

void ZADSlotActiveView::bannerDidMoveToWindow(const std::shared_ptr<UIWindow>& window) {
    if (window) {
        // Back under a screen of the ad's own that is going (the screen it covered returns
        // beneath it), the banner is measured once the screens have gone.
        auto context = ZADSlotContext::whileSlotLives(context_);
        if (monitor_ && !(context && context->intermissionUnderWay)) {
            monitor_->startMonitoring();
        }
        return;
    }
    sampleAndStopActiveViewMonitor();
}

void ZADSlotActiveView::interstitialViewWillAppear() {
    if (monitor_) {
        monitor_->startMonitoring();
    }
}

void ZADSlotActiveView::interstitialViewWillDisappear() {
    sampleAndStopActiveViewMonitor();
}

void ZADSlotActiveView::interstitialViewWillDisappearGivingBackAdView() {
    if (monitor_) {
        monitor_->stopMonitoring();
    }
}

void ZADSlotActiveView::interstitialViewDidDisappear() {
    // A banner's ad view given back by its expanded or resized screen stands in its window
    // again, where no change of window tells of it (a resized banner never left it), and a
    // banner a web-app screen lay over is as it was: both are measured again from here.
    measureAgainInWindow();
}

void ZADSlotActiveView::adScreensDidGo() {
    measureAgainInWindow();
}

void ZADSlotActiveView::measureAgainInWindow() {
    const auto view = monitor_ ? monitor_->monitoredView() : nullptr;
    if (view && view->window()) {
        monitor_->sample();
        monitor_->startMonitoring();
    }
}

void ZADSlotActiveView::sampleMonitor() {
    if (monitor_) {
        monitor_->sample();
    }
}

void ZADSlotActiveView::sampleAndStopActiveViewMonitor() {
    // A monitor at rest has nothing new to say: its last sample stands (a banner moved about
    // while the ad's screens go, out of its window for a moment, was not measured meanwhile).
    if (monitor_ && monitor_->isMonitoring()) {
        monitor_->sample();
        monitor_->stopMonitoring();
    }
}

// The ad's page.

bool ZADSlotActiveView::activeViewMonitoringStarted() {
    if (monitor_) {
        return false;
    }
    sendActiveViewMessagesToAdView_ = true;
    startActiveViewReportingIfEnabled();
    return true;
}

void ZADSlotActiveView::activeViewMonitoringDidStop() {
    sendActiveViewMessagesToAdView_ = false;
    finishActiveViewReporting();
}

void ZADSlotActiveView::activeViewVisibilityChanged(bool visible) {
    if (auto context = ZADSlotContext::whileSlotLives(context_)) {
        context->MRAIDBridge->monitoredViewVisibilityChanged(visible);
    }
}

// The monitor.

void ZADSlotActiveView::activeViewMonitorDidRefresh(ZADActiveViewMonitor& monitor) {
    if (&monitor != monitor_.get()) {
        return;
    }
    sendActiveViewCommand(
        activeViewJSCommandWithParams(monitor.activeViewStateWithUnloadedFlag(false)));
    auto context = ZADSlotContext::whileSlotLives(context_);
    const auto& ad = context ? context->ad : nullptr;
    if (auto handler = ad ? ad->MRAIDEventHandler() : nullptr) {
        if (auto view = monitor.monitoredView()) {
            handler->updatePositionFromView(*view);
        }
    }
}

std::optional<bool>
ZADSlotActiveView::isMRAIDEnabledForActiveViewMonitor(ZADActiveViewMonitor& monitor) {
    auto context = ZADSlotContext::whileSlotLives(context_);
    return &monitor == monitor_.get() && context && context->MRAIDBridge->isMRAIDEnabled();
}

std::optional<uint64_t>
ZADSlotActiveView::identifierForActiveViewMonitor(ZADActiveViewMonitor& monitor) {
    return &monitor == monitor_.get() ? activeViewID_ : 0;
}
