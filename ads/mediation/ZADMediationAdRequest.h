// What an adapter may read of the ad request it serves: the publisher's identifier and the
// network's credentials from the mediation entry, the rest from the application's request.
// The connectors are such requests; the own network and the ad URL adapters rebuild the
// engine's own request from one.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZADAdNetworkExtras;
class ZADLocation;

class ZADMediationAdRequest {
public:
    virtual ~ZADMediationAdRequest() = default;

    virtual std::optional<std::string> publisherId() const = 0;
    // The entry's credentials without the location switch.
    virtual const std::optional<PlistValue::Dictionary>& credentials() const = 0;
    virtual bool testMode() const = 0;
    // The extras the application registered for the network's extras class, if any.
    virtual std::shared_ptr<ZADAdNetworkExtras> networkExtras() const = 0;
    virtual std::optional<bool> childDirectedTreatment() const = 0;
    virtual long userGender() const = 0;
    virtual std::optional<NSDate> userBirthday() const = 0;
    virtual bool userHasLocation() const = 0;
    virtual double userLatitude() const = 0;
    virtual double userLongitude() const = 0;
    virtual double userLocationAccuracyInMeters() const = 0;
    // The request's location, precise or described, when the entry shares it; null
    // otherwise. A copy: the adapter cannot change the application's request.
    virtual std::shared_ptr<ZADLocation> userLocation() const = 0;
    virtual std::optional<std::string> userLocationDescription() const = 0;
    virtual std::optional<std::vector<std::string>> userKeywords() const = 0;
};
