/*
 * Adds the browser's bookkeeping around the ad-view delegate's own handling. Each event is first
 * matched to its browser screen through the ad view, and an ad view with no browser screen gets
 * only the base behaviour. Statistics go to the screen's ad. The toolbar is refreshed after the
 * base delegate has seen each start, finish and failure.
 */
#include "ads/render/browser/ZADBrowserAdViewDelegate.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADAbsoluteTime.h"
#include "ads/render/browser/ZADBrowserAdView.h"
#include "ads/render/browser/ZADBrowserViewController.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/webkit/UIWebView.h"

using ZADNSURLUtilities::zad_isSchemeEqualToStringCaseSensitive;

namespace {
// The false passed is the case-sensitivity flag; a null URL has no scheme and never matches.
bool hasScheme(const std::shared_ptr<NSURL>& URL, const char* scheme) {
    return URL && zad_isSchemeEqualToStringCaseSensitive(*URL, scheme, false);
}
} // namespace

std::shared_ptr<ZADBrowserViewController>
ZADBrowserAdViewDelegate::browserControllerForAdView(ZADAdView& adView) {
    auto* browserAdView = dynamic_cast<ZADBrowserAdView*>(&adView);
    return browserAdView ? browserAdView->browserViewController() : nullptr;
}

bool ZADBrowserAdViewDelegate::adViewShouldStartLoadWithRequestNavigationType(
    ZADAdView& adView, const std::shared_ptr<NSURLRequest>& request,
    UIWebViewNavigationType navigationType) {
    const auto URL = request ? request->URL() : nullptr;
    auto browser = browserControllerForAdView(adView);
    // Only clicked links and submitted forms count; back, forward, reload and other navigations do
    // not.
    if (browser && (navigationType == UIWebViewNavigationType::LinkClicked ||
                    navigationType == UIWebViewNavigationType::FormSubmitted)) {
        // Counting happens before the base routing decides, so a navigation it then refuses is
        // still counted. A URL of any other scheme is not counted.
        if (auto statistics = browser->adStatistics()) {
            if (hasScheme(URL, "http")) {
                statistics->incrementNumberForKeyShouldNotifyDelegate("plpnc", true);
            } else if (hasScheme(URL, "https")) {
                statistics->incrementNumberForKeyShouldNotifyDelegate("plpsnc", true);
            }
        }
    }
    return ZADAdViewDelegate::adViewShouldStartLoadWithRequestNavigationType(adView, request,
                                                                             navigationType);
}

void ZADBrowserAdViewDelegate::adViewDidStartLoad(ZADAdView& adView) {
    auto browser = browserControllerForAdView(adView);
    if (!browser) {
        ZADAdViewDelegate::adViewDidStartLoad(adView);
        return;
    }
    // The key is set only while it is empty, so redirects and later pages keep the time of the
    // first start.
    if (auto statistics = browser->adStatistics();
        statistics && statistics->objectForKeyedSubscript("tlanding_page_load_start").isNull()) {
        statistics->setObjectForKeyShouldNotifyDelegate(
            PlistValue(static_cast<long long>(ZADMonotonicTimeInMilliseconds())),
            "tlanding_page_load_start", true);
    }
    ZADAdViewDelegate::adViewDidStartLoad(adView);
    browser->refreshToolbar();
}

void ZADBrowserAdViewDelegate::adViewDidFinishLoad(ZADAdView& adView) {
    auto browser = browserControllerForAdView(adView);
    if (!browser) {
        ZADAdViewDelegate::adViewDidFinishLoad(adView);
        return;
    }
    // The key is overwritten on each finish, so it holds the end of the last page; both times are
    // monotonic milliseconds.
    if (auto statistics = browser->adStatistics()) {
        statistics->setObjectForKeyShouldNotifyDelegate(
            PlistValue(static_cast<long long>(ZADMonotonicTimeInMilliseconds())),
            "tlanding_page_load_end", true);
    }
    ZADAdViewDelegate::adViewDidFinishLoad(adView);
    browser->refreshToolbar();
    // The finished page is read from the web view's current request; with no request, the browser
    // is handed a null URL and logs an empty path.
    const auto webView = adView.webView();
    const auto request = webView ? webView->request() : nullptr;
    browser->pageDidFinishLoading(request ? request->URL() : nullptr);
}

void ZADBrowserAdViewDelegate::adViewDidFailLoadWithError(ZADAdView& adView,
                                                          const std::shared_ptr<NSError>& error) {
    // Failures take the base route whether or not a browser is found; the browser is needed only
    // for the toolbar.
    ZADAdViewDelegate::adViewDidFailLoadWithError(adView, error);
    if (auto browser = browserControllerForAdView(adView)) {
        browser->refreshToolbar();
    }
}
