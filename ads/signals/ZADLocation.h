// A location an ad request carries: a precise position (latitude, longitude, accuracy in
// metres) or a free-text description, with a timestamp in seconds since 1970, and the
// dictionary form requests send ("time" in microseconds, "lat" and "long" in 1e-7 degrees
// truncated, "radius" in millimetres). A position is precise when within range and off
// the zero lines (0 latitude or longitude is taken for a missing fix).
// Two precise locations are equal when their numbers are within the single-precision
// epsilon of each other; otherwise the description texts decide.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>

class ZADLocation : public NSObject {
    NS_OBJECT(ZADLocation)
public:
    // Null unless the position is precise.
    static std::shared_ptr<ZADLocation>
    initWithLatitudeLongitudeAccuracy(double latitude, double longitude, double accuracy);
    // Null for an empty text.
    static std::shared_ptr<ZADLocation> initWithLocationDescription(const std::string& text);
    // From the dictionary form (a missing key reads 0); not tested for precision.
    static std::shared_ptr<ZADLocation> initWithDictionary(const PlistValue::Dictionary& form);

    double latitude() const { return latitude_; }
    double longitude() const { return longitude_; }
    double accuracy() const { return accuracy_; }
    double timestamp() const { return timestamp_; }
    void setTimestamp(double timestamp) { timestamp_ = timestamp; }

    bool isPreciseLocation() const;
    // The text given; else "%f,%f" of a precise position; else "".
    std::string locationDescription() const;
    // The dictionary form; nothing for a location that is not precise.
    std::optional<PlistValue::Dictionary> dictionaryRepresentation() const;
    std::string description() const override;
    bool isEqual(const NSObject& other) const override;
    // Made again from its numbers or its text, with this one's timestamp.
    std::shared_ptr<ZADLocation> copy() const;

private:
    ZADLocation() = default;

    double latitude_ = 0;
    double longitude_ = 0;
    double accuracy_ = 0;
    std::optional<std::string> locationDescription_;
    double timestamp_ = 0;
};
