/*
 * Builds an engine request from a mediation request in three steps: targeting facts, then network
 * extras, then the adapter list. The extras and adapter steps are also public, so a caller can
 * apply them to a request it built itself. A request that also implements the internal interface
 * adds the request agent, the depth, the entry's extras, the inline ad and the adapter names.
 */
#include "ads/mediation/ZADRequest+MediationAdditions.h"

#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/mediation/ZADMediationAdRequest.h"
#include "ads/mediation/ZADMediationAdRequestInternal.h"
#include "ads/signals/ZADDevice.h"

#include <string>
#include <vector>

namespace ZADRequestMediationAdditions {

std::shared_ptr<ZADRequest>
requestWithMediationAdRequest(const ZADMediationAdRequest& mediationRequest) {
    auto request = ZADRequest::request();
    // Outside test mode no test devices are set at all.
    if (mediationRequest.testMode()) {
        // Both simulator identifiers of the engine read "Simulator".
        request->setTestDevices(std::vector<std::string>{
            kZADSimulatorID, kZADSimulatorID, ZADDevice::sharedInstance()->deviceIdentifier()});
    }
    // An unset treatment leaves the request untouched, while an explicit false is still tagged as
    // false.
    if (auto childDirected = mediationRequest.childDirectedTreatment()) {
        request->tagForChildDirectedTreatment(*childDirected);
    }
    // A precise position wins; the description is used only when the request has no position.
    if (mediationRequest.userHasLocation()) {
        request->setLocationWithLatitudeLongitudeAccuracy(
            mediationRequest.userLatitude(), mediationRequest.userLongitude(),
            mediationRequest.userLocationAccuracyInMeters());
    } else if (auto description = mediationRequest.userLocationDescription()) {
        request->setLocationWithDescription(*description);
    }
    // Gender, birthday and keywords are copied even when unset, so an empty value is passed
    // through as empty.
    request->setGender(mediationRequest.userGender());
    request->setBirthday(mediationRequest.userBirthday());
    request->setKeywords(mediationRequest.userKeywords());
    // Only requests that also implement the internal interface pass this cast; any other mediation
    // request skips the agent, the depth and the adapter list.
    auto internal = dynamic_cast<const ZADMediationAdRequestInternal*>(&mediationRequest);
    if (internal) {
        request->setRequestAgent(internal->userRequestAgent());
        // The new request sits one level below the one it serves: a served depth of 0 gives 1.
        request->setMediationDepth(internal->mediationDepth() + 1);
    }
    // The mediation request is passed by pointer here only because this function also accepts
    // null.
    configureNetworkExtrasWithMediationAdRequest(*request, &mediationRequest);
    if (internal) {
        addAdapterListWithMediationAdRequest(*request, mediationRequest);
    }
    return request;
}

void configureNetworkExtrasWithMediationAdRequest(ZADRequest& request,
                                                  const ZADMediationAdRequest* mediationRequest) {
    if (!mediationRequest) {
        return;
    }
    // A copy: the keys added here belong to this one network request, never to the
    // application's request the extras came from (an inline "_ad" left there would be
    // rendered by the application's next load without asking the server).
    std::shared_ptr<ZADExtras> extras;
    // Extras of any class other than ZADExtras are ignored. If the copy does not cast back to
    // ZADExtras, a fresh object is used below.
    if (auto own = std::dynamic_pointer_cast<ZADExtras>(mediationRequest->networkExtras())) {
        extras = std::dynamic_pointer_cast<ZADExtras>(own->copy());
    }
    if (!extras) {
        extras = ZADExtras::init();
    }
    // Extras with no parameters start from an empty dictionary.
    PlistValue::Dictionary parameters =
        extras->additionalParameters().value_or(PlistValue::Dictionary{});
    // The value is copied under "_requestUrl"; "_mediationRequestUrl" itself stays in the
    // parameters.
    if (auto url = parameters.find("_mediationRequestUrl"); url != parameters.end()) {
        PlistValue value = url->second;
        parameters["_requestUrl"] = std::move(value);
    }
    if (const auto& credentials = mediationRequest->credentials()) {
        if (auto key = credentials->find("mad_hac"); key != credentials->end()) {
            parameters["mad_hac"] = key->second;
        }
    }
    // Set after the application's parameters, so this value replaces any "gw" the application
    // gave.
    parameters["gw"] = PlistValue(std::string("1"));
    if (auto internal = dynamic_cast<const ZADMediationAdRequestInternal*>(mediationRequest)) {
        if (auto entryExtras = internal->extras()) {
            // Entry extras come after the keys above, so a text value under the same key, "gw"
            // included, replaces them. Values that are not text are dropped.
            for (const auto& [key, value] : *entryExtras) {
                if (value.string()) {
                    parameters[key] = value;
                }
            }
        }
        // Set last, so the inline ad replaces any "_ad" the application or the entry extras gave.
        if (auto inlineAd = internal->inlineAd()) {
            parameters["_ad"] = PlistValue(std::move(*inlineAd));
        }
    }
    extras->setAdditionalParameters(std::move(parameters));
    request.registerAdNetworkExtras(extras);
}

void addAdapterListWithMediationAdRequest(ZADRequest& request,
                                          const ZADMediationAdRequest& mediationRequest) {
    auto internal = dynamic_cast<const ZADMediationAdRequestInternal*>(&mediationRequest);
    if (!internal) {
        return;
    }
    std::string current = internal->currentAdapterName();
    // With no current adapter name nothing is set, even when the response names adapters.
    if (current.empty()) {
        return;
    }
    PlistValue::Array names;
    // Each entry's list stays one element. For example, lists A,B and C give "man" = [[A,B],[C]].
    // The fallback below adds the bare current name, not a list.
    for (auto& list : internal->adapterNames()) {
        names.emplace_back(list);
    }
    if (names.empty()) {
        names.emplace_back(current);
    }
    request.setPrivateMediationExtras(PlistValue::Dictionary{{"man", PlistValue(std::move(names))},
                                                             {"mcan", PlistValue(current)}});
}

} // namespace ZADRequestMediationAdditions
