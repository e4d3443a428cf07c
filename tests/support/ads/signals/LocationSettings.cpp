/*
 * Writes a test's location settings as an XML property list at a fixed path under a given home,
 * creating the directories first. Coordinates are written only when a position is set.
 */
#include "tests/support/ads/signals/LocationSettings.h"

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/PlistValue.h"

#include <filesystem>

std::string LocationSettings::pathInHome(const std::string& home) {
    return home + "/Library/Preferences/Location.plist";
}

bool LocationSettings::writeToHome(const std::string& home) const {
    PlistValue::Dictionary contents{{"authorizationStatus", PlistValue(status)},
                                    {"locationServicesEnabled", PlistValue(servicesEnabled)}};
    // With no position, the latitude, longitude and accuracy keys are left out entirely.
    if (position) {
        contents["latitude"] = PlistValue(position->coordinate.latitude);
        contents["longitude"] = PlistValue(position->coordinate.longitude);
        contents["horizontalAccuracy"] = PlistValue(position->horizontalAccuracy);
    }
    std::shared_ptr<NSError> error;
    auto data = NSPropertyListSerialization::dataWithPropertyList(
        PlistValue(std::move(contents)), NSPropertyListFormat::XML, &error);
    // A failure to create the directories is not reported here; it surfaces when the write returns
    // false.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(pathInHome(home)).parent_path(),
                                        ignored);
    // False when serialisation produced no data or the atomic write failed.
    return data && NSData::writeToFileAtomically(*data, pathInHome(home));
}
