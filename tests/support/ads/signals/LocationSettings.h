// The machine's location settings as a test wants them: what the location manager reads
// from the home's "Library/Preferences/Location.plist".
#pragma once

#include "platform/corelocation/CLLocationManagerDelegate.h"

#include <optional>
#include <string>

struct LocationSettings {
    int status = kCLAuthorizationStatusAuthorizedAlways;
    bool servicesEnabled = true;
    std::optional<CLLocation> position = CLLocation{{37.5, -122.25}, 65};

    static std::string pathInHome(const std::string& home);
    // Writes them into that home's settings file; false when it cannot.
    bool writeToHome(const std::string& home) const;
};
