#include "platform/corelocation/CLLocationManager.h"

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/PlistValue.h"

#include <filesystem>
#include <optional>

namespace {

struct LocationSettings {
    CLAuthorizationStatus status = kCLAuthorizationStatusNotDetermined;
    bool servicesEnabled = true;
    std::optional<CLLocation> position;
};

const PlistValue* numberIn(const PlistValue::Dictionary& stored, const char* key) {
    auto found = stored.find(key);
    if (found == stored.end() || (found->second.type() != PlistValue::Type::Integer &&
                                  found->second.type() != PlistValue::Type::Real)) {
        return nullptr;
    }
    return &found->second;
}

LocationSettings readLocationSettings() {
    const std::string path =
        stringByAppendingPathComponent(NSHomeDirectory(), "Library/Preferences/Location.plist");
    LocationSettings settings;
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) {
        return settings;
    }
    std::shared_ptr<NSError> error;
    auto contents = NSPropertyListSerialization::propertyListWithContentsOfFile(
        path, &error, NSPropertyListSerialization::kMaxSettingsFileLength);
    const PlistValue::Dictionary* stored = contents ? contents->dictionary() : nullptr;
    if (!stored) {
        NSLog("Ignoring the unreadable location settings in %@", path);
        return settings;
    }
    if (const PlistValue* status = numberIn(*stored, "authorizationStatus")) {
        const int64_t value = status->integerValue();
        if (value >= kCLAuthorizationStatusNotDetermined &&
            value <= kCLAuthorizationStatusAuthorizedWhenInUse) {
            settings.status = static_cast<CLAuthorizationStatus>(value);
        }
    }
    if (auto found = stored->find("locationServicesEnabled");
        found != stored->end() && found->second.type() == PlistValue::Type::Boolean) {
        settings.servicesEnabled = found->second.boolValue();
    }
    const PlistValue* latitude = numberIn(*stored, "latitude");
    const PlistValue* longitude = numberIn(*stored, "longitude");
    const PlistValue* accuracy = numberIn(*stored, "horizontalAccuracy");
    if (latitude && longitude && accuracy) {
        settings.position = CLLocation{{latitude->doubleValue(), longitude->doubleValue()},
                                       accuracy->doubleValue()};
    }
    return settings;
}

} // namespace

std::shared_ptr<CLLocationManager> CLLocationManager::alloc() {
    return make<CLLocationManager>();
}

CLAuthorizationStatus CLLocationManager::authorizationStatus() {
    return readLocationSettings().status;
}

bool CLLocationManager::locationServicesEnabled() {
    return readLocationSettings().servicesEnabled;
}

void CLLocationManager::startUpdatingLocation() {
    updating_ = true;
    if (deliveryQueued_) {
        return;
    }
    deliveryQueued_ = true;
    std::weak_ptr<CLLocationManager> weak = self<CLLocationManager>();
    dispatch_async(dispatch_get_main_queue(), [weak] {
        if (auto manager = weak.lock()) {
            manager->deliverUpdate();
        }
    });
}

void CLLocationManager::deliverUpdate() {
    deliveryQueued_ = false;
    auto delegate = delegate_.lock();
    if (!updating_ || !delegate) {
        return;
    }
    const LocationSettings settings = readLocationSettings();
    const bool allowed =
        settings.servicesEnabled && (settings.status == kCLAuthorizationStatusAuthorizedAlways ||
                                     settings.status == kCLAuthorizationStatusAuthorizedWhenInUse);
    if (allowed && settings.position) {
        delegate->locationManagerDidUpdateLocations(*this, {*settings.position});
        return;
    }
    delegate->locationManagerDidFailWithError(
        *this, NSError::errorWithDomainCodeUserInfo(
                   kCLErrorDomain, allowed ? kCLErrorLocationUnknown : kCLErrorDenied, {}));
}
