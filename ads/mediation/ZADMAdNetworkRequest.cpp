/*
 * Holds one network entry and answers the adapter's questions about the request. takeNetworkConfig
 * installs the entry and copies its credentials without the share-location key; the flag read from
 * that key gates every location getter. Most facts are read again from factsRequest() on every
 * call. Each one falls back to nothing, null, 0 or false when there is no request. pingTemplates
 * sends tracking templates through the shared click tracker, along with the entry's identifiers
 * and the response's qdata and app key.
 */
#include "ads/mediation/ZADMAdNetworkRequest.h"
#include "ads/base/NSDictionary+ZADObjectValidation.h"

#include "ads/base/ZADLogger.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/mediation/ZADClickTrackerCollection+Mediation.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMConfig.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "ads/signals/ZADLocation.h"
#include "platform/base/ClassRegistry.h"

namespace {
constexpr const char* kShareLocationKey = "gwhirl_share_location";
} // namespace

void ZADMAdNetworkRequest::takeNetworkConfig(std::shared_ptr<ZADMAdNetworkConfig> entry) {
    networkConfig_ = std::move(entry);
    // The credentials are held in this object's own optional, so erasing the key below leaves the
    // entry's dictionary untouched.
    strippedCredentials_ = networkConfig_ ? networkConfig_->credentials() : std::nullopt;
    // The flag is reset so that an entry without credentials, or without the key, never keeps an
    // earlier entry's sharing.
    isLocationShared_ = false;
    if (strippedCredentials_) {
        const auto share = strippedCredentials_->find(kShareLocationKey);
        // Only a string value that is exactly "1" turns sharing on. A missing key or any other
        // string leaves it off.
        isLocationShared_ = share != strippedCredentials_->end() && share->second.string() &&
                            *share->second.string() == "1";
        // The key is erased whether or not it was present, so the adapter never sees it among the
        // credentials.
        strippedCredentials_->erase(kShareLocationKey);
    }
}

std::optional<PlistValue::Array>
ZADMAdNetworkRequest::joinedTemplates(const std::optional<PlistValue::Array>& responseWide,
                                      const std::optional<PlistValue::Array>& entry) {
    // For example, response-wide [a, b] and entry [c] give [a, b, c]. Both missing or both empty
    // give nothing instead of an empty array.
    PlistValue::Array all = responseWide.value_or(PlistValue::Array{});
    const auto& more = entry.value_or(PlistValue::Array{});
    all.insert(all.end(), more.begin(), more.end());
    return all.empty() ? std::nullopt : std::optional(std::move(all));
}

void ZADMAdNetworkRequest::pingTemplates(const std::optional<PlistValue::Array>& templates,
                                         const std::optional<std::string>& defaultTemplate,
                                         bool refresh, const std::optional<std::string>& durations,
                                         const std::optional<std::string>& exitCodes,
                                         const std::optional<std::string>& fillStatus) const {
    // Both mediationConfig_ and networkConfig_ are dereferenced here without a check, so both must
    // be set before any ping is sent.
    const auto& qdata = mediationConfig_->qdata();
    // The qdata is passed as its string value, or as nothing when the response had none.
    ZADClickTrackerCollectionMediation::
        trackMediationURLsFromTemplatesDefaultTemplateNetworkIDAllocationIDQDataAppKeyRefreshDurationsExitCodesFillStatus(
            *ZADClickTrackerCollection::sharedInstance(), templates, defaultTemplate,
            networkConfig_->networkID(), networkConfig_->allocationID(),
            qdata ? std::optional(qdata->stringValue()) : std::nullopt, mediationConfig_->appKey(),
            refresh, durations, exitCodes, fillStatus);
}

// The request's facts.

std::optional<std::string> ZADMAdNetworkRequest::publisherId() const {
    return networkConfig_ ? networkConfig_->publisherID() : std::nullopt;
}

bool ZADMAdNetworkRequest::testMode() const {
    auto request = factsRequest();
    return request && request->isATestDevice();
}

std::shared_ptr<ZADAdNetworkExtras> ZADMAdNetworkRequest::networkExtras() const {
    const auto extrasClass = networkExtrasClassName();
    // Without an extras class, a public log line names the adapter and the call returns null
    // without consulting the request.
    if (!extrasClass) {
        ZADLogger::sharedInstance()->logPublicMessage(
            "Adapter class " + currentAdapterName() +
            " does not respond to networkExtrasClass. Unable to retrieve network extras.");
        return nullptr;
    }
    auto request = factsRequest();
    // Extras are looked up by the extras class name, so the publisher must have registered extras
    // under that class.
    return request ? request->adNetworkExtrasFor(*extrasClass) : nullptr;
}

std::optional<bool> ZADMAdNetworkRequest::childDirectedTreatment() const {
    auto request = factsRequest();
    return request ? request->childDirectedTreatment() : std::nullopt;
}

long ZADMAdNetworkRequest::userGender() const {
    auto request = factsRequest();
    // With no request the gender reads as 0.
    return request ? request->gender() : 0;
}

std::optional<NSDate> ZADMAdNetworkRequest::userBirthday() const {
    auto request = factsRequest();
    return request ? request->birthday() : std::nullopt;
}

bool ZADMAdNetworkRequest::userHasLocation() const {
    // True only when the entry shares location and the request actually has one.
    return sharedLocation() != nullptr;
}

double ZADMAdNetworkRequest::userLatitude() const {
    // The earlier userHasLocation check guarantees that factsRequest() and its location are both
    // non-null here. Otherwise the coordinate is 0.
    return userHasLocation() ? factsRequest()->location()->latitude() : 0;
}

double ZADMAdNetworkRequest::userLongitude() const {
    return userHasLocation() ? factsRequest()->location()->longitude() : 0;
}

double ZADMAdNetworkRequest::userLocationAccuracyInMeters() const {
    return userHasLocation() ? factsRequest()->location()->accuracy() : 0;
}

std::shared_ptr<ZADLocation> ZADMAdNetworkRequest::sharedLocation() const {
    auto request = factsRequest();
    // Sharing is checked first, so an unshared entry gets null even when the request carries a
    // location.
    return isLocationShared_ && request ? request->location() : nullptr;
}

std::shared_ptr<ZADLocation> ZADMAdNetworkRequest::userLocation() const {
    auto location = sharedLocation();
    // The adapter receives a copy of the location, not the request's own object.
    return location ? location->copy() : nullptr;
}

std::optional<std::string> ZADMAdNetworkRequest::userLocationDescription() const {
    auto location = sharedLocation();
    return location ? std::optional(location->locationDescription()) : std::nullopt;
}

std::optional<std::vector<std::string>> ZADMAdNetworkRequest::userKeywords() const {
    auto request = factsRequest();
    return request ? request->keywords() : std::nullopt;
}

std::optional<PlistValue::Dictionary> ZADMAdNetworkRequest::extras() const {
    return networkConfig_ ? networkConfig_->extras() : std::nullopt;
}

std::vector<PlistValue::Array> ZADMAdNetworkRequest::adapterNames() const {
    std::vector<PlistValue::Array> names;
    // With no mediation configuration the result is an empty list.
    if (!mediationConfig_) {
        return names;
    }
    // The server's names go back to it as the log shows them: one overlong name must not
    // make every later network's request too long to be answered.
    for (const auto& entry : mediationConfig_->adNetworkConfigs()) {
        // Each entry yields one inner list, empty when it has no adapter list, so positions line
        // up with adNetworkConfigs().
        PlistValue::Array list;
        for (const auto& name : ZADObjectValidation::zad_stringsOf(
                 entry->adapterList().value_or(PlistValue::Array{}))) {
            list.emplace_back(ZADMAdNetworkConfig::textExcerpt(name));
        }
        names.push_back(std::move(list));
    }
    return names;
}

std::string ZADMAdNetworkRequest::currentAdapterName() const {
    const Class* cls = networkConfig_ ? networkConfig_->adapterClass() : nullptr;
    // Empty when there is no entry or the entry has no adapter class.
    return cls ? cls->name : std::string();
}

std::optional<std::string> ZADMAdNetworkRequest::userRequestAgent() const {
    auto request = factsRequest();
    return request ? request->requestAgent() : std::nullopt;
}

int ZADMAdNetworkRequest::mediationDepth() const {
    auto request = factsRequest();
    // With no request the depth reads as 0.
    return request ? request->mediationDepth() : 0;
}
