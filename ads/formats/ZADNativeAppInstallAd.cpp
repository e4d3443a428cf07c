/*
 * Implements the app-install native ad format on top of ZADNativeAd and delegates images,
 * attribution and overlay to a ZADNativeAdViewAssets built from the same ad object. Construction
 * fails unless the ad object has a headline, a call to action and an "app_icon" image; body,
 * store, price and rating are optional. Asset loading first hands the handler to the base class,
 * then, when shouldLoadAssets allows, loads the icon under kIconAssetName together with the listed
 * images and the attribution.
 */
#include "ads/formats/ZADNativeAppInstallAd.h"

#include "ads/formats/ZADAdLoader.h"
#include "ads/formats/ZADAdLoadingClass.h"
#include "ads/formats/ZADNativeAdViewAssets.h"

const ZADAdLoading& ZADNativeAppInstallAd::adLoadingClass() {
    // A function-local static gives one class object for the whole program, so loader
    // configurations can compare classes by address, as containsAdTypeClass does.
    static const ZADAdLoadingClass<ZADNativeAppInstallAd> cls;
    return cls;
}

std::optional<PlistValue::Dictionary>
ZADNativeAppInstallAd::requestParametersForAdLoader(ZADAdLoader&) {
    // The format parameter a loader adds to its request for this class.
    return PlistValue::Dictionary{{"format", 2}};
}

std::shared_ptr<ZADNativeAppInstallAd>
ZADNativeAppInstallAd::initWithDictionaryOptions(const PlistValue::Dictionary& ad,
                                                 const Options& options) {
    auto nativeAd = make<ZADNativeAppInstallAd>();
    nativeAd->initWithDictionary(ad);
    nativeAd->viewAssets_ = ZADNativeAdViewAssets::initWithDictionaryOptions(ad, options);
    const auto headline = stringForKey(ad, "headline");
    const auto callToAction = stringForKey(ad, "call_to_action");
    nativeAd->icon_ = ZADNativeAdViewAssets::imageForKey(ad, "app_icon");
    // A missing required field returns null, and the view assets already built are dropped with
    // the unreturned ad.
    if (!headline || !callToAction || !nativeAd->icon_) {
        return nullptr;
    }
    nativeAd->headline_ = *headline;
    nativeAd->callToAction_ = *callToAction;
    nativeAd->body_ = stringForKey(ad, "body");
    nativeAd->store_ = stringForKey(ad, "store");
    nativeAd->price_ = stringForKey(ad, "price");
    // Only Integer or Real values are taken, converted to double. A rating stored as the integer 4
    // becomes 4.0, while a string "4.5" leaves starRating_ unset.
    if (const auto rating = ad.find("rating"); rating != ad.end() &&
                                               (rating->second.type() == PlistValue::Type::Integer ||
                                                rating->second.type() == PlistValue::Type::Real)) {
        nativeAd->starRating_ = rating->second.doubleValue();
    }
    return nativeAd;
}

const std::vector<std::shared_ptr<ZADNativeAdImage>>& ZADNativeAppInstallAd::images() const {
    return viewAssets_->images();
}

const std::shared_ptr<ZADNativeAdAttribution>& ZADNativeAppInstallAd::attribution() const {
    return viewAssets_->attribution();
}

void ZADNativeAppInstallAd::setAttribution(std::shared_ptr<ZADNativeAdAttribution> attribution) {
    viewAssets_->setAttribution(std::move(attribution));
}

const std::shared_ptr<ZADOverlayView>& ZADNativeAppInstallAd::overlayView() const {
    return viewAssets_->overlayView();
}

void ZADNativeAppInstallAd::adLoaderDidReceiveAd(ZADAdLoader& adLoader) {
    // When the loader's delegate does not adopt this format's LoaderDelegate, the ad is not
    // delivered and nothing is reported.
    if (auto delegate = std::dynamic_pointer_cast<LoaderDelegate>(adLoader.delegate())) {
        delegate->adLoaderDidReceiveNativeAppInstallAd(adLoader, self<ZADNativeAppInstallAd>());
    }
}

std::set<std::string> ZADNativeAppInstallAd::requiredAssets() const {
    auto required = ZADNativeAd::requiredAssets();
    // The icon is always required here. The attribution is required only while attribution() is
    // non-null, so clearing it with setAttribution removes the requirement.
    required.insert({"headline", "callToAction", kIconAssetName});
    if (attribution()) {
        required.insert(ZADNativeAdViewAssets::kAttributionAssetName);
    }
    return required;
}

void ZADNativeAppInstallAd::loadAssetsWithCompletionHandler(AssetsCompletionHandler handler) {
    // The base runs first, so the handler is handed over before any asset load starts.
    ZADNativeAd::loadAssetsWithCompletionHandler(std::move(handler));
    if (shouldLoadAssets()) {
        viewAssets_->loadAssetsForAd(*this, kIconAssetName, icon_);
    }
}

void ZADNativeAppInstallAd::setSlot(const std::shared_ptr<ZADSlot>& slot) {
    // The base records the slot first; then the overlay follows the slot's ad view.
    ZADNativeAd::setSlot(slot);
    viewAssets_->slotDidChange(slot);
}
