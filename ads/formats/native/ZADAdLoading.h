// What an ad loader asks of a native ad class before it has an ad of it (the class's own
// methods): its name, the delegate protocol a loader's delegate must adopt to receive its
// ads, the format parameters it adds to a request, and a new ad of it made from one ad
// object of a native answer or of a network's native ad. ZADAdLoadingClass implements it for each
// format.
#pragma once

#include "ads/formats/native/ZADAdConfiguration.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>

class ZADAdLoader;
class ZADAdLoaderDelegate;
class ZADMediatedNativeAd;
class ZADNativeAd;

class ZADAdLoading {
public:
    using Options = ZADAdConfiguration::Options;

    virtual ~ZADAdLoading() = default;

    virtual std::string className() const = 0;
    virtual std::string requiredDelegateProtocol() const = 0;
    virtual bool conformsToRequiredDelegateProtocol(const ZADAdLoaderDelegate& delegate) const = 0;
    // None or empty: the format adds nothing.
    virtual std::optional<PlistValue::Dictionary>
    requestParametersForAdLoader(ZADAdLoader& adLoader) const = 0;
    // Null when the ad object lacks what the format requires.
    virtual std::shared_ptr<ZADNativeAd>
    initWithDictionaryOptions(const PlistValue::Dictionary& ad, const Options& options) const = 0;
    // Null when the network's ad lacks what the format requires, or the format is not
    // made of networks' ads.
    virtual std::shared_ptr<ZADNativeAd>
    initWithMediatedNativeAdOptions(const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd,
                                    const Options& options) const = 0;
};
