#include "ads/render/adview/ZADBannerAdViewDelegate.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADAbsoluteTime.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdPageEnd.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/screens/ZADAdAppZMSGHandler.h"
#include "ads/render/transitions/ZADSwipeToViewControllerZMSGHandler.h"
#include "ads/render/zmsg/ZADAppEventZMSGHandler.h"
#include "ads/render/zmsg/ZADCSIZMSGHandler.h"
#include "ads/render/zmsg/ZADDelayPageLoadZMSGHandler.h"
#include "ads/signals/ZADCSI.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/webkit/UIWebView.h"

using ZADNSURLUtilities::zad_isWebURL;

std::shared_ptr<ZADBannerAdViewDelegate>
ZADBannerAdViewDelegate::initWithSlot(const std::shared_ptr<ZADSlotAdViewEvents>& slot) {
    return initWithSlotOpener(slot, ZADOpener::init());
}

std::shared_ptr<ZADBannerAdViewDelegate>
ZADBannerAdViewDelegate::initWithSlotOpener(const std::shared_ptr<ZADSlotAdViewEvents>& slot,
                                            std::shared_ptr<ZADOpener> opener) {
    auto delegate = make<ZADBannerAdViewDelegate>(slot, std::move(opener));
    delegate->addDelayPageLoadHandler();
    return delegate;
}

void ZADBannerAdViewDelegate::addDelayPageLoadHandler() {
    // Last in the order.
    delayPageLoadHandler_ =
        ZADDelayPageLoadZMSGHandler::initWithDelegate(self<ZADBannerAdViewDelegate>());
    addZMSGHandler(delayPageLoadHandler_);
}

ZADBannerAdViewDelegate::ZADBannerAdViewDelegate(std::weak_ptr<ZADSlotAdViewEvents> slot,
                                                 std::shared_ptr<ZADOpener> opener)
    : ZADAdViewDelegate(std::move(opener)), slot_(std::move(slot)) {
    this->opener()->setSlot(slot_);
    addZMSGHandler(ZADAppEventZMSGHandler::initWithSlot(slot_));
    addZMSGHandler(ZADAdAppZMSGHandler::init());
    addZMSGHandler(ZADSwipeToViewControllerZMSGHandler::initWithSlot(slot_));
}

void ZADBannerAdViewDelegate::setAutoClickProtection(
    std::shared_ptr<ZADAutoClickProtection> protection) {
    opener()->setAutoClickProtection(std::move(protection));
}

bool ZADBannerAdViewDelegate::isClick(UIWebViewNavigationType navigationType) const {
    auto slot = slot_.lock();
    const auto state = slot ? slot->state() : ZADSlotAdViewEvents::Idle;
    if (state == ZADSlotAdViewEvents::SDKCoreFailed || state == ZADSlotAdViewEvents::Rendering ||
        state >= ZADSlotAdViewEvents::Invalidated) {
        return false;
    }
    if (navigationType == UIWebViewNavigationType::BackForward ||
        navigationType == UIWebViewNavigationType::Reload) {
        return false;
    }
    const uint64_t lastLoaded = slot ? slot->timeLastLoaded() : 0;
    const uint64_t now = ZADMonotonicTimeInMilliseconds();
    if (now >= lastLoaded && (now - lastLoaded) / 1000.0 < kMinimumSecondsFromLoadToClick) {
        return false;
    }
    auto adView = slot ? ZADSlotRendering::adView(*slot) : nullptr;
    return adView && adView->isTouched();
}

bool ZADBannerAdViewDelegate::adViewShouldStartLoadWithRequestNavigationType(
    ZADAdView& adView, const std::shared_ptr<NSURLRequest>& request,
    UIWebViewNavigationType navigationType) {
    auto slot = slot_.lock();
    if (slot && !slot->isInterstitial()) {
        opener()->setViewController(adView.viewController());
    }
    const bool click = isClick(navigationType);
    const bool allowed = ZADAdViewDelegate::adViewShouldStartLoadWithRequestNavigationType(
        adView, request, navigationType);
    if (!click || !allowed) {
        return allowed;
    }
    auto current = adView.request();
    opener()->setReferringURL(current ? current->URL() : nullptr);
    auto clickURL = slot->gestureClickURLWithURL(request->URL());
    if (zad_isWebURL(*clickURL)) {
        // Leaving the application counts the click there, with its pings: one click is
        // counted once. The opener lets one through for each tap, under the cap of
        // openings: a page that navigates in a loop once touched does not leave again.
        opener()->callUnderCapForMRAIDAction(appOpeningLimiter(), nullptr,
                                             [&] { opener()->openApp(clickURL); });
    } else if (appOpeningLimiter().admit()) {
        // Nor does it make each navigation a click.
        slot->adWasClicked();
    }
    return false;
}

void ZADBannerAdViewDelegate::adViewDidStartLoad(ZADAdView& adView) {
    // A delay is the page's own: a new page starts without one, even when the last page
    // never lifted or cancelled its own.
    loadFinished_ = false;
    loadDelayed_ = false;
    delayPageLoadHandler_->restartWithDelegate(weakSelf<ZADBannerAdViewDelegate>());
    ZADAdViewDelegate::adViewDidStartLoad(adView);
}

void ZADBannerAdViewDelegate::adViewDidFinishLoad(ZADAdView& adView) {
    loadFinished_ = true;
    if (loadDelayed_) {
        return;
    }
    ZADAdViewDelegate::adViewDidFinishLoad(adView);
    // The page's own latency ticks count from here unless they name another start.
    ZADCSI::sharedInstance()->recordTimestampForLabel(ZADCSIZMSGHandler::kPageLoadedLabel);
    auto slot = slot_.lock();
    if (!slot || slot->state() != ZADSlotAdViewEvents::Rendering) {
        return;
    }
    slot->didReceiveValidAd();
    slot->didLoadAdHTMLInWebView();
    adView.setHidden(false);
    slot->adFinishedLoadingContent();
}

void ZADBannerAdViewDelegate::adViewDidFailLoadWithError(ZADAdView& adView,
                                                         const std::shared_ptr<NSError>& error) {
    // The ad view passes on a cancelled page load only when the server counts it as a
    // failure.
    ZADAdViewDelegate::adViewDidFailLoadWithError(adView, error);
    failRenderingLoad();
}

void ZADBannerAdViewDelegate::adViewPageDidEnd(ZADAdView& adView, UIWebViewPageEnd reason) {
    ZADAdViewDelegate::adViewPageDidEnd(adView, reason);
    // Nothing of the page is left to finish.
    loadFinished_ = false;
    loadDelayed_ = false;
    if (auto slot = slot_.lock()) {
        slot->adPageDidEnd(ZADAdPageEnd::errorForPage(adView.webView().get(), reason),
                           ZADAdPageEnd::isPastABound(reason));
    }
}

void ZADBannerAdViewDelegate::adViewContentSizeDidChange(ZADAdView&, const CGSize& size) {
    if (auto slot = slot_.lock()) {
        slot->updateContentSize(size);
    }
}

void ZADBannerAdViewDelegate::failRenderingLoad(std::shared_ptr<NSError> error) {
    // Only a failure of the page the current load renders ends it; after the load has
    // ended (valid, failed, invalidated) nothing is reported again.
    auto slot = slot_.lock();
    if (slot && rendersLoad(*slot)) {
        slot->didFailToReceiveAdWithErrorShouldCancelPendingActions(
            error ? std::move(error)
                  : ZADRequestError::errorWithCodeRequest(ZADRequestError::NetworkError,
                                                          slot->loadingRequest()),
            false);
    }
}

bool ZADBannerAdViewDelegate::rendersLoad(const ZADSlotAdViewEvents& slot) const {
    return slot.state() == ZADSlotAdViewEvents::Rendering;
}

void ZADBannerAdViewDelegate::loadHandlerDidChangeDelayFromTo(ZADZMSGHandler&, int64_t oldDelay,
                                                              int64_t newDelay) {
    if (oldDelay <= 0 && newDelay >= 1) {
        loadDelayed_ = true;
    } else if (oldDelay >= 1 && newDelay <= 0) {
        loadDelayed_ = false;
        auto slot = slot_.lock();
        auto adView = slot ? ZADSlotRendering::adView(*slot) : nullptr;
        if (loadFinished_ && adView) {
            adViewDidFinishLoad(*adView);
        }
    }
}

void ZADBannerAdViewDelegate::loadHandlerDidCancel(ZADZMSGHandler&) {
    // The page gave up its delayed load: whatever the cancelled-load setting, the load
    // has failed, and nothing holds back a later finish.
    loadDelayed_ = false;
    failRenderingLoad();
}
