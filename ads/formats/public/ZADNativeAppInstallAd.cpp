/*
 * Builds app-install ads from a server answer or from a network's mediated ad, names the request
 * format, and hands a finished ad to the loader's delegate. Both builders refuse an ad lacking a
 * headline, call to action or icon, and leave the other fields optional.
 */
#include "ads/formats/public/ZADNativeAppInstallAd.h"

#include "ads/formats/native/ZADAdLoadingClass.h"
#include "ads/formats/public/ZADAdLoader.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/mediation/ZADMediatedNativeAd.h"
#include "ads/mediation/ZADMediatedNativeAppInstallAd.h"
#include "platform/base/Check.h"

const ZADAdLoading& ZADNativeAppInstallAd::adLoadingClass() {
    // A function-local static is made once on the first call, and the same object is returned
    // after that.
    static const ZADAdLoadingClass<ZADNativeAppInstallAd> cls;
    return cls;
}

std::optional<PlistValue::Dictionary>
ZADNativeAppInstallAd::requestParametersForAdLoader(ZADAdLoader&) {
    // The loader is not consulted; every request for this format sends the same parameter.
    return PlistValue::Dictionary{{"format", 2}};
}

std::shared_ptr<ZADNativeAppInstallAd>
ZADNativeAppInstallAd::initWithDictionaryOptions(const PlistValue::Dictionary& ad,
                                                 const Options& options) {
    auto nativeAd = make<ZADNativeAppInstallAd>();
    // The shared setup runs before the required fields are checked; when one is missing, the
    // half-built ad is dropped and null is returned.
    nativeAd->setUpWithDictionaryOptions(ad, options);
    const auto headline = stringForKey(ad, "headline");
    const auto callToAction = stringForKey(ad, "call_to_action");
    nativeAd->icon_ = imageForKey(ad, "app_icon");
    if (!headline || !callToAction || !nativeAd->icon_) {
        return nullptr;
    }
    nativeAd->headline_ = *headline;
    nativeAd->callToAction_ = *callToAction;
    nativeAd->body_ = stringForKey(ad, "body");
    nativeAd->store_ = stringForKey(ad, "store");
    nativeAd->price_ = stringForKey(ad, "price");
    // Only an integer or real number counts: 4 becomes 4.0, and a string "4.5" is ignored, leaving
    // 0.
    if (const auto rating = ad.find("rating");
        rating != ad.end() && (rating->second.type() == PlistValue::Type::Integer ||
                               rating->second.type() == PlistValue::Type::Real)) {
        nativeAd->starRating_ = rating->second.doubleValue();
    }
    return nativeAd;
}

std::shared_ptr<ZADNativeAd> ZADNativeAppInstallAd::initWithMediatedNativeAdOptions(
    const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd, const Options&) {
    // A null mediated ad, or one whose ad is of another kind, gives null before anything is made.
    const auto source = std::dynamic_pointer_cast<ZADMediatedNativeAppInstallAd>(
        mediatedAd ? mediatedAd->ad() : nullptr);
    if (!source) {
        return nullptr;
    }
    const auto headline = source->headline();
    const auto callToAction = source->callToAction();
    // An icon of another image class counts as missing.
    auto icon = std::dynamic_pointer_cast<ZADNativeAdImage>(source->icon());
    if (!headline || !callToAction || !icon) {
        return nullptr;
    }
    auto nativeAd = make<ZADNativeAppInstallAd>();
    nativeAd->setUpWithMediatedNativeAd(mediatedAd, source->images());
    nativeAd->headline_ = *headline;
    nativeAd->callToAction_ = *callToAction;
    nativeAd->icon_ = std::move(icon);
    nativeAd->body_ = source->body();
    nativeAd->store_ = source->store();
    nativeAd->price_ = source->price();
    // A network with no rating gives 0, as the dictionary path does.
    nativeAd->starRating_ = source->starRating().value_or(0);
    return nativeAd;
}

void ZADNativeAppInstallAd::adLoaderDidReceiveAd(ZADAdLoader& adLoader) {
    DCHECK_ON_MAIN_THREAD();
    // A delegate that does not adopt the app-install protocol is not called at all.
    if (auto delegate = std::dynamic_pointer_cast<LoaderDelegate>(adLoader.delegate())) {
        delegate->adLoaderDidReceiveNativeAppInstallAd(adLoader, self<ZADNativeAppInstallAd>());
    }
}

std::set<std::string> ZADNativeAppInstallAd::requiredAssets() const {
    // The base set gains three names, and the set drops any that are already there.
    auto required = ZADNativeViewAd::requiredAssets();
    required.insert({"headline", "callToAction", kIconAssetName});
    return required;
}
