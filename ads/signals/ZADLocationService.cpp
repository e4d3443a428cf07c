/*
 * Keeps one shared service per process, dropped by the signals reset stage, and creates it only
 * when the location manager class exists. The switch setters and updateLocation hop to the main
 * thread holding weak references, so a service that has been reset is simply skipped.
 * startUpdatingLocation starts the manager only when all four conditions hold; otherwise disable
 * stops it and clears the stored position on the data queue. Manager reports store the newest fix
 * through the data queue and then stop the manager; reads copy the position synchronously from
 * that queue.
 */
#include "ads/signals/ZADLocationService.h"

#include "ads/base/ZADRunOnMainThread.h"
#include "ads/signals/ZADLocation.h"
#include "ads/signals/ZADSignalsResetStage.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/corelocation/CLLocationManager.h"

namespace {

constexpr const char* kLocationManagerClassName = "CLLocationManager";

ResettableSingleton<ZADLocationService>& sharedService() {
    static ResettableSingleton<ZADLocationService> service;
    return service;
}

const ProcessResets::Registration kZADLocationServiceReset(kZADSignalsResetStage,
                                                           &ZADLocationService::resetForTesting);

// Only the two authorized statuses count; not determined, denied and restricted all refuse.
bool allowsLocationUse(CLAuthorizationStatus status) {
    return status == kCLAuthorizationStatusAuthorizedAlways ||
           status == kCLAuthorizationStatusAuthorizedWhenInUse;
}

// A manager's report may come on any thread; the manager is told to stop on its own.
void stopOnMainThread(CLLocationManager& manager) {
    // Held weakly so that a manager freed before the main thread gets to it is skipped.
    ZADRunOnMainThread([weak = manager.weakSelf<CLLocationManager>()] {
        if (auto stopping = weak.lock()) {
            stopping->stopUpdatingLocation();
        }
    });
}

} // namespace

ZADLocationService::ZADLocationService()
    : locationDataQueue_(
          dispatch_queue_create("com.zivido.vazer.location-service", DISPATCH_QUEUE_SERIAL)) {}

std::shared_ptr<ZADLocationService> ZADLocationService::sharedInstance() {
    // Checked on every call, before the singleton is created.
    if (!NSClassFromString(kLocationManagerClassName)) {
        return nullptr;
    }
    return sharedService().instance([] { return make<ZADLocationService>(); });
}

void ZADLocationService::resetForTesting() {
    sharedService().reset();
}

std::shared_ptr<ZADLocation> ZADLocationService::location() const {
    std::shared_ptr<ZADLocation> copy;
    // A synchronous read on the serial data queue runs after every write already queued by reports
    // or disable. The caller gets its own copy.
    dispatch_sync(locationDataQueue_, [&] {
        if (*location_) {
            copy = (*location_)->copy();
        }
    });
    return copy;
}

void ZADLocationService::updateLocation() {
    // Held weakly so that a pending start does not keep a reset service alive.
    ZADRunOnMainThread([weak = weakSelf<ZADLocationService>()] {
        if (auto service = weak.lock()) {
            service->startUpdatingLocation();
        }
    });
}

void ZADLocationService::setFeatureEnabled(bool enabled) {
    setSwitch(&ZADLocationService::featureEnabled_, enabled);
}

void ZADLocationService::setPublisherAuthorized(bool authorized) {
    setSwitch(&ZADLocationService::publisherAuthorized_, authorized);
}

// Both setters share this path through a member pointer.
void ZADLocationService::setSwitch(std::atomic<bool> ZADLocationService::*field, bool on) {
    ZADRunOnMainThread([weak = weakSelf<ZADLocationService>(), field, on] {
        if (auto service = weak.lock()) {
            (*service).*field = on;
            // Turning a switch on does not start anything; the next updateLocation does.
            if (!on) {
                service->disable();
            }
        }
    });
}

std::shared_ptr<CLLocationManager> ZADLocationService::manager() {
    // Created lazily. If the class is missing or allocation does not give a CLLocationManager,
    // this stays null and is tried again on the next call.
    if (!locationManager_) {
        const Class* managerClass = NSClassFromString(kLocationManagerClassName);
        locationManager_ = managerClass
                               ? std::dynamic_pointer_cast<CLLocationManager>(managerClass->alloc())
                               : nullptr;
        if (locationManager_) {
            locationManager_->setDelegate(self<ZADLocationService>());
        }
    }
    return locationManager_;
}

void ZADLocationService::startUpdatingLocation() {
    auto locationManager = manager();
    // manager() comes first, so the manager is created and made this delegate even when a switch
    // is off.
    if (locationManager && featureEnabled_ && publisherAuthorized_ &&
        allowsLocationUse(CLLocationManager::authorizationStatus()) &&
        CLLocationManager::locationServicesEnabled()) {
        locationManager->startUpdatingLocation();
        return;
    }
    disable();
}

void ZADLocationService::disable() {
    if (auto locationManager = manager()) {
        locationManager->stopUpdatingLocation();
    }
    // Cleared asynchronously, so a read queued after this call sees null.
    dispatch_async(locationDataQueue_, [weak = weakSelf<ZADLocationService>()] {
        if (auto service = weak.lock()) {
            *service->location_ = nullptr;
        }
    });
}

void ZADLocationService::locationManagerDidChangeAuthorizationStatus(CLLocationManager&,
                                                                     CLAuthorizationStatus status) {
    // Only a withdrawal acts; a new grant waits for the next updateLocation.
    if (!allowsLocationUse(status)) {
        ZADRunOnMainThread([weak = weakSelf<ZADLocationService>()] {
            if (auto service = weak.lock()) {
                service->disable();
            }
        });
    }
}

void ZADLocationService::locationManagerDidUpdateLocations(
    CLLocationManager& manager, const std::vector<CLLocation>& locations) {
    if (locations.empty()) {
        return;
    }
    // Only the last entry of the report is used.
    const CLLocation& last = locations.back();
    // horizontalAccuracy becomes the location's accuracy. A fix that is not precise arrives here
    // as null and is stored as such.
    auto fix = ZADLocation::initWithLatitudeLongitudeAccuracy(
        last.coordinate.latitude, last.coordinate.longitude, last.horizontalAccuracy);
    dispatch_async(locationDataQueue_, [weak = weakSelf<ZADLocationService>(), fix] {
        if (auto service = weak.lock()) {
            *service->location_ = fix;
        }
    });
    // One fix per request: the manager is stopped after every report.
    stopOnMainThread(manager);
}

void ZADLocationService::locationManagerDidFailWithError(CLLocationManager& manager,
                                                         const std::shared_ptr<NSError>&) {
    // A failure stops the manager but leaves the stored position as it was.
    stopOnMainThread(manager);
}
