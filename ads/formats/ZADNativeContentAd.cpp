/*
 * Implements the content native ad format in the same way as the app-install one, delegating
 * images, attribution and overlay to ZADNativeAdViewAssets. Only headline and body are required;
 * call to action, advertiser and the "secondary_image" logo are optional. The logo is loaded under
 * kLogoAssetName alongside the listed images and attribution, and a null logo is simply skipped by
 * loadAssetsForAd.
 */
#include "ads/formats/ZADNativeContentAd.h"

#include "ads/formats/ZADAdLoader.h"
#include "ads/formats/ZADAdLoadingClass.h"
#include "ads/formats/ZADNativeAdViewAssets.h"

const ZADAdLoading& ZADNativeContentAd::adLoadingClass() {
    // One static class object per program, so class comparisons by address hold.
    static const ZADAdLoadingClass<ZADNativeContentAd> cls;
    return cls;
}

std::optional<PlistValue::Dictionary> ZADNativeContentAd::requestParametersForAdLoader(ZADAdLoader&) {
    return PlistValue::Dictionary{{"format", 1}};
}

std::shared_ptr<ZADNativeContentAd>
ZADNativeContentAd::initWithDictionaryOptions(const PlistValue::Dictionary& ad,
                                              const Options& options) {
    auto nativeAd = make<ZADNativeContentAd>();
    nativeAd->initWithDictionary(ad);
    nativeAd->viewAssets_ = ZADNativeAdViewAssets::initWithDictionaryOptions(ad, options);
    const auto headline = stringForKey(ad, "headline");
    const auto body = stringForKey(ad, "body");
    // Either field missing returns null; the other fields are never read.
    if (!headline || !body) {
        return nullptr;
    }
    nativeAd->headline_ = *headline;
    nativeAd->body_ = *body;
    nativeAd->callToAction_ = stringForKey(ad, "call_to_action");
    nativeAd->advertiser_ = stringForKey(ad, "advertiser");
    // Null when the key is absent. Then no logo asset is registered when assets load.
    nativeAd->logo_ = ZADNativeAdViewAssets::imageForKey(ad, "secondary_image");
    return nativeAd;
}

const std::vector<std::shared_ptr<ZADNativeAdImage>>& ZADNativeContentAd::images() const {
    return viewAssets_->images();
}

const std::shared_ptr<ZADNativeAdAttribution>& ZADNativeContentAd::attribution() const {
    return viewAssets_->attribution();
}

void ZADNativeContentAd::setAttribution(std::shared_ptr<ZADNativeAdAttribution> attribution) {
    viewAssets_->setAttribution(std::move(attribution));
}

const std::shared_ptr<ZADOverlayView>& ZADNativeContentAd::overlayView() const {
    return viewAssets_->overlayView();
}

void ZADNativeContentAd::adLoaderDidReceiveAd(ZADAdLoader& adLoader) {
    // A delegate without this format's LoaderDelegate receives nothing.
    if (auto delegate = std::dynamic_pointer_cast<LoaderDelegate>(adLoader.delegate())) {
        delegate->adLoaderDidReceiveNativeContentAd(adLoader, self<ZADNativeContentAd>());
    }
}

std::set<std::string> ZADNativeContentAd::requiredAssets() const {
    auto required = ZADNativeAd::requiredAssets();
    // Unlike the icon of the app-install ad, the logo is never a required asset, even when
    // present.
    required.insert({"headline", "body"});
    if (attribution()) {
        required.insert(ZADNativeAdViewAssets::kAttributionAssetName);
    }
    return required;
}

void ZADNativeContentAd::loadAssetsWithCompletionHandler(AssetsCompletionHandler handler) {
    ZADNativeAd::loadAssetsWithCompletionHandler(std::move(handler));
    // Base first, so the completion handler is in place before any load starts.
    if (shouldLoadAssets()) {
        viewAssets_->loadAssetsForAd(*this, kLogoAssetName, logo_);
    }
}

void ZADNativeContentAd::setSlot(const std::shared_ptr<ZADSlot>& slot) {
    ZADNativeAd::setSlot(slot);
    viewAssets_->slotDidChange(slot);
}
