// What an ad loader loads: the native ad classes of the application's ad types ("1"
// content, "2" app-install, "3" custom template) and its option objects, one per option
// class (ZADAdConfiguration). Read-only.
#pragma once

#include "ads/formats/native/ZADAdConfiguration.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ZADAdLoading;

class ZADAdLoaderConfiguration : public NSObject {
    NS_OBJECT(ZADAdLoaderConfiguration)
public:
    // Null when there is no ad type or one is not of the three.
    static std::shared_ptr<ZADAdLoaderConfiguration>
    initWithAdTypesOptions(const std::vector<std::string>& adTypes,
                           const std::vector<std::shared_ptr<NSObject>>& options);

    // In the order of their ad types.
    const std::vector<const ZADAdLoading*>& adTypeClasses() const { return adTypeClasses_; }
    bool containsAdTypeClass(const ZADAdLoading* adClass) const;
    const std::set<std::string>& adTypes() const { return adTypes_; }
    // None when there are none.
    const std::optional<ZADAdConfiguration::Options>& options() const {
        return adConfiguration_->options();
    }
    const std::shared_ptr<ZADAdConfiguration>& adConfiguration() const { return adConfiguration_; }

private:
    ZADAdLoaderConfiguration() = default;

    std::vector<const ZADAdLoading*> adTypeClasses_;
    std::set<std::string> adTypes_;
    std::shared_ptr<ZADAdConfiguration> adConfiguration_;
};
