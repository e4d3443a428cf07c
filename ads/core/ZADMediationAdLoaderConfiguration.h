// What a native ad network is asked for on behalf of an ad loader (or a native express
// view): the ad types, in order, and the loader's option objects. The native formats give
// it to the mediation layer, which hands both to the network's adapter. Read-only.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>
#include <string>
#include <vector>

class ZADMediationAdLoaderConfiguration : public NSObject {
    NS_OBJECT(ZADMediationAdLoaderConfiguration)
public:
    static std::shared_ptr<ZADMediationAdLoaderConfiguration>
    initWithAdTypesOptions(std::vector<std::string> adTypes,
                           std::vector<std::shared_ptr<NSObject>> options) {
        return make<ZADMediationAdLoaderConfiguration>(std::move(adTypes), std::move(options));
    }

    const std::vector<std::string>& adTypes() const { return adTypes_; }
    const std::vector<std::shared_ptr<NSObject>>& options() const { return options_; }

private:
    ZADMediationAdLoaderConfiguration(std::vector<std::string> adTypes,
                                      std::vector<std::shared_ptr<NSObject>> options)
        : adTypes_(std::move(adTypes)), options_(std::move(options)) {}

    std::vector<std::string> adTypes_;
    std::vector<std::shared_ptr<NSObject>> options_;
};
