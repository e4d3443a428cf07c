/*
 * Checks an application's native ad types against the known native classes and resolves each type
 * to its class object once. It also keeps the option objects through ZADAdConfiguration.
 */
#include "ads/formats/native/ZADAdLoaderConfiguration.h"

#include "ads/formats/public/ZADNativeAd.h"

#include <algorithm>

std::shared_ptr<ZADAdLoaderConfiguration> ZADAdLoaderConfiguration::initWithAdTypesOptions(
    const std::vector<std::string>& adTypes,
    const std::vector<std::shared_ptr<NSObject>>& options) {
    // An empty list yields null rather than a configuration that loads nothing.
    if (adTypes.empty()) {
        return nullptr;
    }
    auto configuration = make<ZADAdLoaderConfiguration>();
    for (const auto& adType : adTypes) {
        // A single unknown type makes the whole configuration null.
        if (!ZADNativeAd::classForFormatAdType("native", adType)) {
            return nullptr;
        }
        // The set drops duplicates and sorts, so classes follow the sorted types: {"3", "1", "1"}
        // gives classes for "1", then "3".
        configuration->adTypes_.insert(adType);
    }
    for (const auto& adType : configuration->adTypes_) {
        configuration->adTypeClasses_.push_back(
            ZADNativeAd::classForFormatAdType("native", adType));
    }
    configuration->adConfiguration_ = ZADAdConfiguration::initWithOptions(options);
    return configuration;
}

bool ZADAdLoaderConfiguration::containsAdTypeClass(const ZADAdLoading* adClass) const {
    // Classes are compared by address, relying on each format's single static class object.
    return std::find(adTypeClasses_.begin(), adTypeClasses_.end(), adClass) != adTypeClasses_.end();
}
