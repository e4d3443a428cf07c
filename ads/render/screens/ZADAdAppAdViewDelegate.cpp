#include "ads/render/screens/ZADAdAppAdViewDelegate.h"

#include "ads/base/ZADAbsoluteTime.h"
#include "ads/core/ZADAd.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/adview/ZADAdPageEnd.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "ads/render/screens/ZADAdAppZMSGHandler.h"
#include "ads/render/zmsg/ZADAppEventZMSGHandler.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/WeakAction.h"
#include "platform/webkit/UIWebView.h"

#include <utility>

namespace {
// The first HTTP status of a client's or a server's error.
constexpr long kFirstHTTPErrorStatus = 400;
constexpr const char* kDisableClickPingKey =
    "/zivido/ads/disable_interstitial_click_ping_on_click_navigation";
} // namespace

std::shared_ptr<ZADAdAppAdViewDelegate> ZADAdAppAdViewDelegate::initWithAdAppViewController(
    const std::shared_ptr<ZADAdAppViewController>& controller) {
    auto delegate = make<ZADAdAppAdViewDelegate>();
    delegate->adAppViewController_ = controller;
    delegate->addZMSGHandler(ZADAdAppZMSGHandler::init());
    auto slot = controller ? controller->slot() : nullptr;
    if (slot && slot->isInterstitial()) {
        delegate->addZMSGHandler(ZADAppEventZMSGHandler::initWithSlot(slot));
    }
    return delegate;
}

bool ZADAdAppAdViewDelegate::adViewShouldStartLoadWithRequestNavigationType(
    ZADAdView& adView, const std::shared_ptr<NSURLRequest>& request,
    UIWebViewNavigationType navigationType) {
    if (navigationType == UIWebViewNavigationType::LinkClicked &&
        NSUserDefaults::standardUserDefaults()->stringForKey(kDisableClickPingKey) != "1") {
        auto controller = adAppViewController();
        if (auto slot = controller ? controller->slot() : nullptr) {
            dispatch_async(dispatch_get_main_queue(),
                           weakCall(std::weak_ptr(slot),
                                    [](ZADSlotAdViewEvents& slot) { slot.pingClickURLs(); }));
        }
    }
    return ZADAdViewDelegate::adViewShouldStartLoadWithRequestNavigationType(adView, request,
                                                                             navigationType);
}

void ZADAdAppAdViewDelegate::adViewDidStartLoad(ZADAdView& adView) {
    pageEndFailureToCome_ = false;
    setLandingPageTime("tlanding_page_load_start", false);
    interception_.take();
    ZADAdViewDelegate::adViewDidStartLoad(adView);
}

void ZADAdAppAdViewDelegate::adViewDidFinishLoad(ZADAdView& adView) {
    setLandingPageTime("tlanding_page_load_end", true);
    interception_.release();
    // An error status brings the server's own error page, not the page asked for: a screen
    // that cannot show without its page hears of it as of a load that failed.
    auto webView = adView.webView();
    auto screen = adAppViewController();
    if (screen && webView && webView->pageStatusCode() >= kFirstHTTPErrorStatus) {
        const auto request = webView->request();
        screen->pageDidFailLoadWithError(
            *NSURLErrorWithCode(NSURLErrorBadServerResponse,
                                request && request->URL() ? request->URL()->absoluteString() : ""));
    }
    ZADAdViewDelegate::adViewDidFinishLoad(adView);
}

void ZADAdAppAdViewDelegate::adViewDidFailLoadWithError(ZADAdView& adView,
                                                        const std::shared_ptr<NSError>& error) {
    interception_.release();
    ZADAdViewDelegate::adViewDidFailLoadWithError(adView, error);
    // The failure of a page that went unasked (its process ended, or the view ended it for
    // not answering) tells nothing more: the page's end has taken the screen down.
    if (std::exchange(pageEndFailureToCome_, false)) {
        return;
    }
    auto screen = adAppViewController();
    if (screen && error) {
        screen->pageDidFailLoadWithError(*error);
    }
}

void ZADAdAppAdViewDelegate::adViewPageDidEnd(ZADAdView& adView, UIWebViewPageEnd reason) {
    interception_.release();
    pageEndFailureToCome_ = true;
    ZADAdViewDelegate::adViewPageDidEnd(adView, reason);
    auto screen = adAppViewController();
    // The slot's own ad view (an expanded banner's, an interstitial's) takes the slot's
    // delegate's place while here: the slot hears that its ad is gone.
    auto slot = screen ? screen->slot() : nullptr;
    if (slot && slot->adView().get() == static_cast<ZADSlotAdView*>(&adView)) {
        slot->adPageDidEnd(ZADAdPageEnd::errorForPage(adView.webView().get(), reason),
                           ZADAdPageEnd::isPastABound(reason));
    }
    // A screen that is up with nothing to show goes as if the ad closed itself.
    if (screen && (screen->ownsItself() || screen->presentingViewController())) {
        screen->relinquishScreenWithCompletion(nullptr);
    }
}

void ZADAdAppAdViewDelegate::setLandingPageTime(const char* key, bool overwrite) {
    auto controller = adAppViewController();
    auto slot = controller ? controller->slot() : nullptr;
    auto statistics = slot && slot->ad() ? slot->ad()->statistics() : nullptr;
    if (!statistics || (!overwrite && !statistics->objectForKeyedSubscript(key).isNull())) {
        return;
    }
    statistics->setObjectForKeyShouldNotifyDelegate(
        PlistValue(static_cast<int64_t>(ZADMonotonicTimeInMilliseconds())), key, true);
}
