/*
 * Builds content ads from a server answer or from a network's mediated ad and passes them to the
 * loader's delegate. A headline and body are required, while the call to action, advertiser and
 * logo may be missing.
 */
#include "ads/formats/public/ZADNativeContentAd.h"

#include "ads/formats/native/ZADAdLoadingClass.h"
#include "ads/formats/public/ZADAdLoader.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/mediation/ZADMediatedNativeAd.h"
#include "ads/mediation/ZADMediatedNativeContentAd.h"
#include "platform/base/Check.h"

const ZADAdLoading& ZADNativeContentAd::adLoadingClass() {
    // Made once on the first call and shared by every later one.
    static const ZADAdLoadingClass<ZADNativeContentAd> cls;
    return cls;
}

std::optional<PlistValue::Dictionary>
ZADNativeContentAd::requestParametersForAdLoader(ZADAdLoader&) {
    // Format 1, where app-install ads send 2.
    return PlistValue::Dictionary{{"format", 1}};
}

std::shared_ptr<ZADNativeContentAd>
ZADNativeContentAd::initWithDictionaryOptions(const PlistValue::Dictionary& ad,
                                              const Options& options) {
    auto nativeAd = make<ZADNativeContentAd>();
    // Setup runs before the required check, as for app-install ads; a missing headline or body
    // drops the ad.
    nativeAd->setUpWithDictionaryOptions(ad, options);
    const auto headline = stringForKey(ad, "headline");
    const auto body = stringForKey(ad, "body");
    if (!headline || !body) {
        return nullptr;
    }
    nativeAd->headline_ = *headline;
    nativeAd->body_ = *body;
    nativeAd->callToAction_ = stringForKey(ad, "call_to_action");
    nativeAd->advertiser_ = stringForKey(ad, "advertiser");
    // The logo comes from "secondary_image" and, unlike the app-install icon, may be null without
    // refusing the ad.
    nativeAd->logo_ = imageForKey(ad, "secondary_image");
    return nativeAd;
}

std::shared_ptr<ZADNativeAd> ZADNativeContentAd::initWithMediatedNativeAdOptions(
    const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd, const Options&) {
    const auto source = std::dynamic_pointer_cast<ZADMediatedNativeContentAd>(
        mediatedAd ? mediatedAd->ad() : nullptr);
    if (!source) {
        return nullptr;
    }
    const auto headline = source->headline();
    const auto body = source->body();
    if (!headline || !body) {
        return nullptr;
    }
    auto nativeAd = make<ZADNativeContentAd>();
    nativeAd->setUpWithMediatedNativeAd(mediatedAd, source->images());
    nativeAd->headline_ = *headline;
    nativeAd->body_ = *body;
    nativeAd->callToAction_ = source->callToAction();
    nativeAd->advertiser_ = source->advertiser();
    // A logo of another image class becomes null, and the ad is still made.
    nativeAd->logo_ = std::dynamic_pointer_cast<ZADNativeAdImage>(source->logo());
    return nativeAd;
}

void ZADNativeContentAd::adLoaderDidReceiveAd(ZADAdLoader& adLoader) {
    DCHECK_ON_MAIN_THREAD();
    // A delegate without the content-ad protocol is told nothing.
    if (auto delegate = std::dynamic_pointer_cast<LoaderDelegate>(adLoader.delegate())) {
        delegate->adLoaderDidReceiveNativeContentAd(adLoader, self<ZADNativeContentAd>());
    }
}

std::set<std::string> ZADNativeContentAd::requiredAssets() const {
    auto required = ZADNativeViewAd::requiredAssets();
    // Only the headline and body join the base set, since the logo is optional.
    required.insert({"headline", "body"});
    return required;
}
