/*
 * Creates the app-install ad view with its policy, and reads and sets its ad through the base
 * class's ad slot.
 */
#include "ads/formats/public/ZADNativeAppInstallAdView.h"

#include "ads/formats/public/ZADNativeAppInstallAd.h"

std::shared_ptr<ZADNativeAppInstallAdView>
ZADNativeAppInstallAdView::initWithFrame(const CGRect& frame) {
    auto view = make<ZADNativeAppInstallAdView>();
    view->setFrame(frame);
    // The policy is given the codes of the attribution icon, the attribution text and the
    // background.
    view->makePolicy(kAttributionIconAssetName, kAttributionTextAssetName, kBackgroundAssetName);
    return view;
}

std::shared_ptr<ZADNativeAppInstallAd> ZADNativeAppInstallAdView::nativeAppInstallAd() const {
    // Null when no ad is set or when the set ad is of another format.
    return std::dynamic_pointer_cast<ZADNativeAppInstallAd>(ad());
}

void ZADNativeAppInstallAdView::setNativeAppInstallAd(
    const std::shared_ptr<ZADNativeAppInstallAd>& ad) {
    setAd(ad);
}
