#include "ads/core/ZADSlotWebViewDelegate.h"

namespace {

// Set once by the rendering layer's registration, before any slot is made.
ZADSlotWebViewDelegate::AdNetworkJavaScriptFactory& adNetworkJavaScriptFactory() {
    static ZADSlotWebViewDelegate::AdNetworkJavaScriptFactory made;
    return made;
}

} // namespace

std::shared_ptr<ZADSlotWebViewDelegate> ZADSlotWebViewDelegate::makeAdNetworkJavaScriptDelegate(
    ZADSlotAdView& adView, const std::shared_ptr<ZADSlot>& slot,
    const std::shared_ptr<NSURL>& passbackURL) {
    return adNetworkJavaScriptFactory() ? adNetworkJavaScriptFactory()(adView, slot, passbackURL)
                                        : nullptr;
}

void ZADSlotWebViewDelegate::setAdNetworkJavaScriptFactory(AdNetworkJavaScriptFactory factory) {
    adNetworkJavaScriptFactory() = std::move(factory);
}
