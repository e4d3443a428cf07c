// The targeting facts a custom event receives with its ad request, copied from the
// mediation request when the custom event is asked: who the user is, where (only when the
// network may know), the keywords, test mode, and the application's extras for the custom
// event's label. Only the custom-events adapter makes one.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZADMAdapterCustomEvents;
class ZADMediationAdRequest;

class ZADCustomEventRequest : public NSObject {
    NS_OBJECT(ZADCustomEventRequest)
public:
    long userGender() const { return userGender_; }
    const std::optional<NSDate>& userBirthday() const { return userBirthday_; }
    bool userHasLocation() const { return userHasLocation_; }
    double userLatitude() const { return userLatitude_; }
    double userLongitude() const { return userLongitude_; }
    double userLocationAccuracyInMeters() const { return userLocationAccuracyInMeters_; }
    const std::optional<std::string>& userLocationDescription() const {
        return userLocationDescription_;
    }
    const std::optional<std::vector<std::string>>& userKeywords() const { return userKeywords_; }
    bool isTesting() const { return isTesting_; }
    // The extras the application set for this custom event's label, when its extras for
    // custom events were registered on the request.
    const std::optional<PlistValue::Dictionary>& additionalParameters() const {
        return additionalParameters_;
    }

private:
    friend class ZADMAdapterCustomEvents;
    ZADCustomEventRequest() = default;
    static std::shared_ptr<ZADCustomEventRequest>
    initWithConnector(const ZADMediationAdRequest& connector);

    long userGender_ = 0;
    std::optional<NSDate> userBirthday_;
    bool userHasLocation_ = false;
    double userLatitude_ = 0;
    double userLongitude_ = 0;
    double userLocationAccuracyInMeters_ = 0;
    std::optional<std::string> userLocationDescription_;
    std::optional<std::vector<std::string>> userKeywords_;
    bool isTesting_ = false;
    std::optional<PlistValue::Dictionary> additionalParameters_;
};
