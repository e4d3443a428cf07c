// One application as the store's lookup and search service describes it, reduced to what
// the more-apps list shows and filters on, including whether it can run on this device
// (its minimum system version, and the screenshots the store has for the device's
// idiom). Filled once from a "results" element; read-only after.
#pragma once

#include "platform/base/NSObject.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MAAppObject : public NSObject {
    NS_OBJECT(MAAppObject)
public:
    // Null unless the element's "kind" is "software". Compatibility is judged against the
    // current device's system version and idiom.
    static std::shared_ptr<MAAppObject> initWithResult(const nlohmann::json& result);

    int64_t appId() const { return appId_; }
    const std::string& bundleId() const { return bundleId_; }
    const std::string& name() const { return name_; }
    // The first genre; none when the store lists none.
    const std::optional<std::string>& genre() const { return genre_; }
    // Upper-cased ("FREE", "$0.99").
    const std::string& formattedPrice() const { return formattedPrice_; }
    // The 100-point artwork, else the 512-point one; empty when the store has neither.
    const std::string& iconURL() const { return iconURL_; }
    double userRating() const { return userRating_; }
    int64_t userRatingCount() const { return userRatingCount_; }
    const std::string& minimumOsVersion() const { return minimumOsVersion_; }
    bool isUniversal() const { return isUniversal_; }
    bool isCompatible() const { return isCompatible_; }

    // The same store application: equal store identifiers.
    bool isEqualToAppObject(const MAAppObject& other) const { return appId_ == other.appId_; }
    bool isEqual(const NSObject& other) const override;
    size_t hash() const { return static_cast<size_t>(appId_); }
    std::string description() const override;

private:
    MAAppObject() = default;

    int64_t appId_ = 0;
    std::string bundleId_;
    std::string name_;
    std::optional<std::string> genre_;
    std::string formattedPrice_;
    std::string iconURL_;
    double userRating_ = 0;
    int64_t userRatingCount_ = 0;
    std::string minimumOsVersion_;
    bool isUniversal_ = false;
    bool isCompatible_ = false;
};
