// The device's last position, for ad requests: taken from the platform's location manager
// only while the server allows it (featureEnabled), the last ad response allowed it
// (publisherAuthorized), the user has allowed location use and location services are on.
// Each ad load asks for one fix (updateLocation); the manager stops again when it arrives.
// Turning a switch off, or the user withdrawing the permission, stops the manager and
// forgets the stored position. A fix that is not precise clears it; a failure keeps it.
//
// The location manager is optional: its class is found by name, and without it there is
// no shared service (sharedInstance() is null) and requests carry no location.
//
// Threads: the switches and every call to the manager run on the main thread (calls from
// elsewhere are brought there); the position lives on the service's own queue.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/corelocation/CLLocationManagerDelegate.h"
#include "platform/dispatch/QueueBound.h"
#include "platform/dispatch/dispatch.h"

#include <atomic>
#include <memory>

class ZADLocation;

class ZADLocationService : public NSObject, public CLLocationManagerDelegate {
    NS_OBJECT(ZADLocationService)
public:
    // Null when the program has no location manager class.
    static std::shared_ptr<ZADLocationService> sharedInstance();
    static void resetForTesting();

    // A copy of the last position kept; null when none.
    std::shared_ptr<ZADLocation> location() const;
    // Asks the manager, on the main thread, for one fix when everything allows it; else
    // stops it and forgets the position.
    void updateLocation();

    bool featureEnabled() const { return featureEnabled_; }
    // The server's switch; turning it off stops the manager and forgets the position.
    void setFeatureEnabled(bool enabled);
    // Whether the publisher lets the engine collect the location itself (an ad response
    // says so); turning it off as the server's switch does.
    bool publisherAuthorized() const { return publisherAuthorized_; }
    void setPublisherAuthorized(bool authorized);

    // Main thread.
    void startUpdatingLocation();
    void disable();

    void locationManagerDidChangeAuthorizationStatus(CLLocationManager& manager,
                                                     CLAuthorizationStatus status) override;
    void locationManagerDidUpdateLocations(CLLocationManager& manager,
                                           const std::vector<CLLocation>& locations) override;
    void locationManagerDidFailWithError(CLLocationManager& manager,
                                         const std::shared_ptr<NSError>& error) override;

private:
    ZADLocationService();
    std::shared_ptr<CLLocationManager> manager();
    // Either switch, set on the main thread; off stops the manager and forgets the fix.
    void setSwitch(std::atomic<bool> ZADLocationService::*field, bool on);

    std::shared_ptr<CLLocationManager> locationManager_;
    dispatch_queue_t locationDataQueue_;
    QueueBound<std::shared_ptr<ZADLocation>> location_{locationDataQueue_};
    std::atomic<bool> featureEnabled_ = false;
    std::atomic<bool> publisherAuthorized_ = false;
};
