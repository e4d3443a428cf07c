#include "ads/render/ZADSlotRendering.h"

#include "ads/core/ZADSlot.h"
#include "ads/render/ZADAdNetworkJavaScriptAdViewDelegate.h"
#include "ads/render/ZADAdView.h"
#include "ads/render/ZADBannerAdViewDelegate.h"

ZADSlotAdView::Made ZADSlotRendering::makeForSlot(const CGRect& frame,
                                                  const std::shared_ptr<ZADSlot>& slot) {
    auto adView = ZADAdView::initWithFrame(frame);
    auto delegate = ZADBannerAdViewDelegate::initWithSlot(slot);
    adView->setDelegate(delegate);
    return {adView, delegate};
}

std::shared_ptr<ZADSlotWebViewDelegate>
ZADSlotRendering::makeAdNetworkJavaScriptDelegate(ZADSlotAdView& adView,
                                                  const std::shared_ptr<ZADSlot>& slot,
                                                  const std::shared_ptr<NSURL>& passbackURL) {
    auto delegate = ZADAdNetworkJavaScriptAdViewDelegate::initWithSlotPassbackURL(slot, passbackURL);
    static_cast<ZADAdView&>(adView).setDelegate(delegate);
    return delegate;
}

// Only this layer makes a slot's ad view and delegate, so they are its own types.
std::shared_ptr<ZADAdView> ZADSlotRendering::adView(const ZADSlot& slot) {
    return std::static_pointer_cast<ZADAdView>(slot.adView());
}

std::shared_ptr<ZADBannerAdViewDelegate> ZADSlotRendering::adViewDelegate(const ZADSlot& slot) {
    return std::static_pointer_cast<ZADBannerAdViewDelegate>(slot.adViewDelegate());
}
