/*
 * Builds a custom event's request by copying the targeting values one by one from the mediation
 * request, then picking out the application's extras for this custom event's label.
 */
#include "ads/adapters/public/ZADCustomEventRequest.h"

#include "ads/adapters/ZADMAdapterCustomEvents.h"
#include "ads/adapters/public/ZADCustomEventExtras.h"
#include "ads/mediation/ZADMediationAdRequest.h"

std::shared_ptr<ZADCustomEventRequest>
ZADCustomEventRequest::initWithConnector(const ZADMediationAdRequest& connector) {
    // The constructor is private, so this factory is the only place the fields are filled.
    auto request = make<ZADCustomEventRequest>();
    request->userGender_ = connector.userGender();
    request->userBirthday_ = connector.userBirthday();
    request->userHasLocation_ = connector.userHasLocation();
    request->userLatitude_ = connector.userLatitude();
    request->userLongitude_ = connector.userLongitude();
    request->userLocationAccuracyInMeters_ = connector.userLocationAccuracyInMeters();
    request->userLocationDescription_ = connector.userLocationDescription();
    request->userKeywords_ = connector.userKeywords();
    request->isTesting_ = connector.testMode();
    // Extras of any other class than the custom events' give nothing: their keys mean
    // something else.
    const auto extras = std::dynamic_pointer_cast<ZADCustomEventExtras>(connector.networkExtras());
    // The label is the connector's credential named "label"; without it, or without custom-event
    // extras, additionalParameters stays nullopt.
    const auto label = ZADMAdapterCustomEvents::credentialNamed(connector, "label");
    if (extras && label) {
        // extrasForLabel gives nothing for a label that has no extras set, so that case also
        // leaves the field empty.
        request->additionalParameters_ = extras->extrasForLabel(*label);
    }
    return request;
}
