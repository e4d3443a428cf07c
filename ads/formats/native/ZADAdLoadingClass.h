// The class-side answers of a native ad format T, read from T's own statics:
// `staticClassName()`, `kRequiredDelegateProtocol` with the protocol as `LoaderDelegate`,
// `requestParametersForAdLoader(loader)`, `initWithDictionaryOptions(ad, options)` and
// `initWithMediatedNativeAdOptions(mediatedAd, options)`.
#pragma once

#include "ads/formats/native/ZADAdLoading.h"

// A stateless adapter: each method forwards to T's statics, so one instance per format can serve
// as that format's class object.
template <class T> class ZADAdLoadingClass final : public ZADAdLoading {
public:
    std::string className() const override { return T::staticClassName(); }
    std::string requiredDelegateProtocol() const override { return T::kRequiredDelegateProtocol; }
    bool conformsToRequiredDelegateProtocol(const ZADAdLoaderDelegate& delegate) const override {
        // A delegate conforms only if it derives from T::LoaderDelegate, checked by dynamic_cast
        // at run time.
        return dynamic_cast<const typename T::LoaderDelegate*>(&delegate) != nullptr;
    }
    std::optional<PlistValue::Dictionary>
    requestParametersForAdLoader(ZADAdLoader& adLoader) const override {
        return T::requestParametersForAdLoader(adLoader);
    }
    std::shared_ptr<ZADNativeAd> initWithDictionaryOptions(const PlistValue::Dictionary& ad,
                                                           const Options& options) const override {
        // T's returned shared pointer converts to shared_ptr<ZADNativeAd>, which requires T to
        // derive from ZADNativeAd.
        return T::initWithDictionaryOptions(ad, options);
    }
    std::shared_ptr<ZADNativeAd>
    initWithMediatedNativeAdOptions(const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd,
                                    const Options& options) const override {
        return T::initWithMediatedNativeAdOptions(mediatedAd, options);
    }
};
