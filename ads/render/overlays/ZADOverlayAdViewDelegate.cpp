/*
 * Passes the overlay ad view's load and page-end callbacks to the base ad-view delegate first,
 * then tells the overlay view, if it still exists, how the load or page ended.
 */
#include "ads/render/overlays/ZADOverlayAdViewDelegate.h"

#include "ads/render/overlays/ZADOverlayView.h"

std::shared_ptr<ZADOverlayAdViewDelegate>
ZADOverlayAdViewDelegate::initWithOverlayView(const std::shared_ptr<ZADOverlayView>& overlayView) {
    auto delegate = make<ZADOverlayAdViewDelegate>();
    // Held weakly because the overlay view owns this delegate; a strong pointer back would keep
    // both alive.
    delegate->overlayView_ = overlayView;
    return delegate;
}

void ZADOverlayAdViewDelegate::adViewDidFinishLoad(ZADAdView& adView) {
    ZADAdViewDelegate::adViewDidFinishLoad(adView);
    if (auto overlay = overlayView_.lock()) {
        overlay->overlayDidFinishLoad();
    }
}

void ZADOverlayAdViewDelegate::adViewDidFailLoadWithError(ZADAdView& adView,
                                                          const std::shared_ptr<NSError>& error) {
    ZADAdViewDelegate::adViewDidFailLoadWithError(adView, error);
    if (auto overlay = overlayView_.lock()) {
        overlay->overlayDidFailLoad();
    }
}

void ZADOverlayAdViewDelegate::adViewPageDidEnd(ZADAdView& adView, UIWebViewPageEnd reason) {
    ZADAdViewDelegate::adViewPageDidEnd(adView, reason);
    if (auto overlay = overlayView_.lock()) {
        overlay->overlayPageDidEnd();
    }
}
