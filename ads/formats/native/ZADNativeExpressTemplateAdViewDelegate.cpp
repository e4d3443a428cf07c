/*
 * Passes a native express template page's load outcome to its connector: a finished load goes
 * through the default ad-view handling and then to the connector, a failed load only to the
 * connector, and both are dropped once the connector is gone.
 */
#include "ads/formats/native/ZADNativeExpressTemplateAdViewDelegate.h"

#include "ads/formats/native/ZADMAdNetworkConnectorNativeExpressAd.h"
#include "platform/foundation/NSError.h"

std::shared_ptr<ZADNativeExpressTemplateAdViewDelegate>
ZADNativeExpressTemplateAdViewDelegate::initWithConnector(
    const std::shared_ptr<ZADMAdNetworkConnectorNativeExpressAd>& connector) {
    return make<ZADNativeExpressTemplateAdViewDelegate>(connector);
}

void ZADNativeExpressTemplateAdViewDelegate::adViewDidFinishLoad(ZADAdView& adView) {
    // The default handling runs first, before the connector hears that the template finished.
    ZADAdViewDelegate::adViewDidFinishLoad(adView);
    if (auto connector = connector_.lock()) {
        connector->templateAdViewDidFinishLoad(adView);
    }
}

void ZADNativeExpressTemplateAdViewDelegate::adViewDidFailLoadWithError(
    ZADAdView& adView, const std::shared_ptr<NSError>& error) {
    if (auto connector = connector_.lock()) {
        connector->templateAdViewDidFailLoadWithError(adView, error);
    }
}
