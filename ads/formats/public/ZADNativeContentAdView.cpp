/*
 * Builds the content ad view with its view policy set up, and reads or sets its ad through the
 * hosting view's ad, cast to the content ad type.
 */
#include "ads/formats/public/ZADNativeContentAdView.h"

#include "ads/formats/public/ZADNativeContentAd.h"

std::shared_ptr<ZADNativeContentAdView> ZADNativeContentAdView::initWithFrame(const CGRect& frame) {
    auto view = make<ZADNativeContentAdView>();
    view->setFrame(frame);
    view->makePolicy(kAttributionIconAssetName, kAttributionTextAssetName, kBackgroundAssetName);
    return view;
}

std::shared_ptr<ZADNativeContentAd> ZADNativeContentAdView::nativeContentAd() const {
    // Null when no ad is set or the held ad is not a content ad.
    return std::dynamic_pointer_cast<ZADNativeContentAd>(ad());
}

void ZADNativeContentAdView::setNativeContentAd(const std::shared_ptr<ZADNativeContentAd>& ad) {
    setAd(ad);
}
