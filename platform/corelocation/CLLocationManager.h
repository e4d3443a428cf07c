// The device's position, as this machine knows it: the user's settings and one fixed
// position are kept in the home ("Library/Preferences/Location.plist": the integer
// "authorizationStatus", the boolean "locationServicesEnabled", and the numbers
// "latitude", "longitude" and "horizontalAccuracy"). A missing file means the user has not
// been asked and services are on with no known position; a damaged one is ignored (and
// logged) as if missing. The file is read at each ask, so a test or the user may change it.
//
// Main thread. Starting updates queues one report on the main queue: the position when
// there is one, else a failure; the report is dropped when updates stopped before it ran.
// Updates stay on until stopped, as on a device whose position does not change.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/corelocation/CLLocationManagerDelegate.h"

#include <memory>

inline constexpr const char* kCLErrorDomain = "kCLErrorDomain";
inline constexpr long kCLErrorLocationUnknown = 0;
inline constexpr long kCLErrorDenied = 1;

class CLLocationManager : public NSObject {
    NS_OBJECT(CLLocationManager)
public:
    static std::shared_ptr<CLLocationManager> alloc();

    static CLAuthorizationStatus authorizationStatus();
    static bool locationServicesEnabled();

    // Held weakly.
    void setDelegate(const std::shared_ptr<CLLocationManagerDelegate>& delegate) {
        delegate_ = delegate;
    }
    void startUpdatingLocation();
    void stopUpdatingLocation() { updating_ = false; }
    bool isUpdatingLocation() const { return updating_; }

private:
    CLLocationManager() = default;
    void deliverUpdate();

    std::weak_ptr<CLLocationManagerDelegate> delegate_;
    bool updating_ = false;
    bool deliveryQueued_ = false;
};
