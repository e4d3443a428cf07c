// What a location manager tells its delegate, on the main thread.
#pragma once

#include "platform/corelocation/CLLocation.h"

#include <memory>
#include <vector>

class CLLocationManager;
class NSError;

// The user's answer about location use. Always and when-in-use both allow it.
enum CLAuthorizationStatus : int {
    kCLAuthorizationStatusNotDetermined = 0,
    kCLAuthorizationStatusRestricted = 1,
    kCLAuthorizationStatusDenied = 2,
    kCLAuthorizationStatusAuthorizedAlways = 3,
    kCLAuthorizationStatusAuthorizedWhenInUse = 4,
};

class CLLocationManagerDelegate {
public:
    virtual ~CLLocationManagerDelegate() = default;
    virtual void locationManagerDidChangeAuthorizationStatus(CLLocationManager& manager,
                                                             CLAuthorizationStatus status) = 0;
    // The newest position is the last one.
    virtual void locationManagerDidUpdateLocations(CLLocationManager& manager,
                                                   const std::vector<CLLocation>& locations) = 0;
    virtual void locationManagerDidFailWithError(CLLocationManager& manager,
                                                 const std::shared_ptr<NSError>& error) = 0;
};
