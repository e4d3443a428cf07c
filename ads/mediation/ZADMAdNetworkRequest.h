// One network's side of a mediation request, which every connector is: the response and the
// attempt's entry, the credentials the adapter sees (without "gwhirl_share_location", whose
// "1" lets it see the user's location), the request facts read on demand from the request
// the connector serves, and the sending of the entry's ping templates. Main thread.
#pragma once

#include "ads/mediation/ZADMediationAdRequest.h"
#include "ads/mediation/ZADMediationAdRequestInternal.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZADAdNetworkExtras;
class ZADLocation;
class ZADMAdNetworkConfig;
class ZADMConfig;
class ZADRequest;

class ZADMAdNetworkRequest : public NSObject,
                             public ZADMediationAdRequest,
                             public ZADMediationAdRequestInternal {
public:
    const std::shared_ptr<ZADMConfig>& mediationConfig() const { return mediationConfig_; }
    const std::shared_ptr<ZADMAdNetworkConfig>& networkConfig() const { return networkConfig_; }
    bool isLocationShared() const { return isLocationShared_; }

    std::optional<std::string> publisherId() const override;
    const std::optional<PlistValue::Dictionary>& credentials() const override {
        return strippedCredentials_;
    }
    bool testMode() const override;
    // The extras registered for the adapter class's extras class; null (and a public log
    // line) when the class names none.
    std::shared_ptr<ZADAdNetworkExtras> networkExtras() const override;
    std::optional<bool> childDirectedTreatment() const override;
    long userGender() const override;
    std::optional<NSDate> userBirthday() const override;
    // Shared and known.
    bool userHasLocation() const override;
    double userLatitude() const override;
    double userLongitude() const override;
    double userLocationAccuracyInMeters() const override;
    std::shared_ptr<ZADLocation> userLocation() const override;
    std::optional<std::string> userLocationDescription() const override;
    std::optional<std::vector<std::string>> userKeywords() const override;
    std::optional<PlistValue::Dictionary> extras() const override;
    std::vector<PlistValue::Array> adapterNames() const override;
    std::string currentAdapterName() const override;
    std::optional<std::string> userRequestAgent() const override;
    int mediationDepth() const override;

protected:
    ZADMAdNetworkRequest() = default;

    void setMediationConfig(std::shared_ptr<ZADMConfig> config) {
        mediationConfig_ = std::move(config);
    }
    // Keeps the entry and derives the credentials the adapter sees.
    void takeNetworkConfig(std::shared_ptr<ZADMAdNetworkConfig> entry);
    // The request the facts are read from; null when there is none (yet).
    virtual std::shared_ptr<ZADRequest> factsRequest() const = 0;
    // The adapter class's extras class; nothing when the class does not answer.
    virtual std::optional<std::string> networkExtrasClassName() const = 0;

    // The response-wide templates followed by the entry's; nothing when both give none.
    static std::optional<PlistValue::Array>
    joinedTemplates(const std::optional<PlistValue::Array>& responseWide,
                    const std::optional<PlistValue::Array>& entry);
    // Sends the templates (or the default) with the entry's network and allocation
    // identifiers and the response's qdata and ad unit.
    void pingTemplates(const std::optional<PlistValue::Array>& templates,
                       const std::optional<std::string>& defaultTemplate, bool refresh,
                       const std::optional<std::string>& durations,
                       const std::optional<std::string>& exitCodes,
                       const std::optional<std::string>& fillStatus) const;

private:
    // The request's location when the entry shares it.
    std::shared_ptr<ZADLocation> sharedLocation() const;

    std::shared_ptr<ZADMConfig> mediationConfig_;
    std::shared_ptr<ZADMAdNetworkConfig> networkConfig_;
    std::optional<PlistValue::Dictionary> strippedCredentials_;
    bool isLocationShared_ = false;
};
