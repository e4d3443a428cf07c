/*
 * Builds ad-request locations from a position, a text or the dictionary form, and turns them back
 * into text and that form. One precision test, on range and on the zero lines, gates the position
 * constructor, the text, the dictionary form and equality. copy() rebuilds through the same
 * constructors, so copying a position that is not precise gives null.
 */
#include "ads/signals/ZADLocation.h"

#include "platform/foundation/NSDate.h"

#include <cmath>
#include <cstdio>

namespace {

// The single-precision epsilon: closer to a zero line than this counts as on it.
constexpr double kEpsilon = 1.1920928955078125e-7;

// A missing key reads 0, and a 0 latitude or longitude makes the result not precise.
double numberOf(const PlistValue::Dictionary& form, const char* key) {
    auto found = form.find(key);
    return found == form.end() ? 0 : found->second.doubleValue();
}

} // namespace

std::shared_ptr<ZADLocation>
ZADLocation::initWithLatitudeLongitudeAccuracy(double latitude, double longitude, double accuracy) {
    auto location = make<ZADLocation>();
    location->latitude_ = latitude;
    location->longitude_ = longitude;
    location->accuracy_ = accuracy;
    location->timestamp_ = NSDate::date().timeIntervalSince1970();
    // Example: (0, 51.5, 10) has a latitude within epsilon of zero, so the caller gets null.
    return location->isPreciseLocation() ? location : nullptr;
}

std::shared_ptr<ZADLocation> ZADLocation::initWithLocationDescription(const std::string& text) {
    if (text.empty()) {
        return nullptr;
    }
    auto location = make<ZADLocation>();
    location->locationDescription_ = text;
    location->timestamp_ = NSDate::date().timeIntervalSince1970();
    return location;
}

std::shared_ptr<ZADLocation> ZADLocation::initWithDictionary(const PlistValue::Dictionary& form) {
    auto location = make<ZADLocation>();
    // Example: "lat" 515000000 gives 51.5 degrees, "radius" 10000 gives 10 metres, and "time" in
    // microseconds becomes seconds.
    location->latitude_ = numberOf(form, "lat") / 10'000'000;
    location->longitude_ = numberOf(form, "long") / 10'000'000;
    location->accuracy_ = numberOf(form, "radius") / 1000;
    location->timestamp_ = numberOf(form, "time") / 1'000'000;
    return location;
}

bool ZADLocation::isPreciseLocation() const {
    // A NaN fails the <= tests, so it is never precise.
    return std::fabs(latitude_) <= 90 && std::fabs(longitude_) <= 180 &&
           std::fabs(latitude_) > kEpsilon && std::fabs(longitude_) > kEpsilon;
}

std::string ZADLocation::locationDescription() const {
    // A text location keeps zero coordinates, so its text is the only thing it can show.
    if (locationDescription_) {
        return *locationDescription_;
    }
    if (!isPreciseLocation()) {
        return {};
    }
    // Only precise values reach this point, so each number is at most 11 characters, such as
    // "-180.000000", and fits easily.
    char text[96];
    std::snprintf(text, sizeof text, "%f,%f", latitude_, longitude_);
    return text;
}

std::optional<PlistValue::Dictionary> ZADLocation::dictionaryRepresentation() const {
    if (!isPreciseLocation()) {
        return std::nullopt;
    }
    // The casts truncate toward zero: 51.12345678 becomes 511234567. Time and radius stay doubles.
    return PlistValue::Dictionary{
        {"time", timestamp_ * 1'000'000},
        {"lat", static_cast<int64_t>(latitude_ * 10'000'000)},
        {"long", static_cast<int64_t>(longitude_ * 10'000'000)},
        {"radius", accuracy_ * 1000},
    };
}

std::string ZADLocation::description() const {
    return "<ZADLocation: " + locationDescription() + ">";
}

bool ZADLocation::isEqual(const NSObject& other) const {
    if (this == &other) {
        return true;
    }
    const auto* location = dynamic_cast<const ZADLocation*>(&other);
    // A precise location never equals one that is not precise.
    if (!location || location->isPreciseLocation() != isPreciseLocation()) {
        return false;
    }
    if (isPreciseLocation()) {
        return std::fabs(latitude_ - location->latitude_) < kEpsilon &&
               std::fabs(longitude_ - location->longitude_) < kEpsilon &&
               std::fabs(accuracy_ - location->accuracy_) < kEpsilon;
    }
    // Two locations that are not precise compare by text. Two position-only ones both give "" and
    // so count as equal.
    return locationDescription() == location->locationDescription();
}

std::shared_ptr<ZADLocation> ZADLocation::copy() const {
    // A position that is not precise, for example one read by initWithDictionary, copies to null.
    auto copied = locationDescription_
                      ? initWithLocationDescription(*locationDescription_)
                      : initWithLatitudeLongitudeAccuracy(latitude_, longitude_, accuracy_);
    if (copied) {
        // Both constructors stamp the current time, so the original timestamp is put back.
        copied->timestamp_ = timestamp_;
    }
    return copied;
}
