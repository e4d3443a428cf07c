/*
 * Applies the ad view's pixel-share check to a plain web view. It locks the weakly held view and
 * delegate, measures how much of the view is exactly its background colour, and reports a yes or
 * no to the delegate.
 */
#include "ads/adapters/ZADMWebViewRenderedChecker.h"

#include "ads/adapters/ZADMWebViewRenderedCheckerDelegate.h"
#include "ads/render/adview/ZADAdViewRenderedChecker.h"
#include "platform/uikit/UIColor.h"
#include "platform/webkit/UIWebView.h"

std::shared_ptr<ZADMWebViewRenderedChecker> ZADMWebViewRenderedChecker::initWithWebViewDelegate(
    std::weak_ptr<UIWebView> webView, std::weak_ptr<ZADMWebViewRenderedCheckerDelegate> delegate) {
    return make<ZADMWebViewRenderedChecker>(std::move(webView), std::move(delegate));
}

void ZADMWebViewRenderedChecker::checkIsContentRenderedInWebView() {
    auto webView = webView_.lock();
    auto delegate = delegate_.lock();
    // If either is gone there is nothing to measure or no one to tell, so the check ends and the
    // delegate hears nothing.
    if (!webView || !delegate) {
        return;
    }
    // The view's own background colour is the reference, and the threshold comes from the ad
    // view's checker, so both checks agree.
    const double share =
        ZADAdViewRenderedChecker::percentOfViewOfColor(*webView, webView->backgroundColor().get());
    // A share that is not a number (no pixels) is no rendering either.
    delegate->webViewIsRendered(*webView, share < ZADAdViewRenderedChecker::kRenderedShare);
}

// Forwards unchanged, so callers of this class count pixels exactly as the ad view's check does.
double ZADMWebViewRenderedChecker::percentOfImageOfColor(const UIImage* image,
                                                         const UIColor* color) {
    return ZADAdViewRenderedChecker::percentOfImageOfColor(image, color);
}
