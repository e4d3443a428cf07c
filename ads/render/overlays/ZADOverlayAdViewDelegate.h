// The delegate of an HTML overlay's own ad view: a plain ad-view delegate (its routing of
// the overlay page's loads, and its caps on the page's messages, apply unchanged), which
// afterwards tells the overlay view how the overlay page's loads ended, and when the page
// went unasked.
#pragma once

#include "ads/render/adview/ZADAdViewDelegate.h"

#include <memory>

class ZADOverlayView;

class ZADOverlayAdViewDelegate : public ZADAdViewDelegate {
    NS_OBJECT(ZADOverlayAdViewDelegate)
public:
    // The overlay is held weakly.
    static std::shared_ptr<ZADOverlayAdViewDelegate>
    initWithOverlayView(const std::shared_ptr<ZADOverlayView>& overlayView);

    void adViewDidFinishLoad(ZADAdView& adView) override;
    void adViewDidFailLoadWithError(ZADAdView& adView,
                                    const std::shared_ptr<NSError>& error) override;
    void adViewPageDidEnd(ZADAdView& adView, UIWebViewPageEnd reason) override;

private:
    ZADOverlayAdViewDelegate() = default;

    std::weak_ptr<ZADOverlayView> overlayView_;
};
