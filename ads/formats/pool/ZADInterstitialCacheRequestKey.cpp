/*
 * Builds the key under which the interstitial pool keeps preloaded ads for a request. The request
 * is copied and checked for cacheability. The list of fields and the map from field to parameter
 * key come from user defaults, with the built-in lists used when a setting is missing or of the
 * wrong kind. The value of each listed field is then copied out of the copy's thread-safe
 * parameters. The result pairs the ad unit with the dictionary of fields it found.
 */
#include "ads/formats/pool/ZADInterstitialCacheRequestKey.h"

#include "ads/core/public/ZADRequest.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

// Both settings are read on every call, so a changed server setting applies to the next key built.
constexpr const char* kSchemaKey = "/zivido/ads/zads:interstitial_ad_pool:schema";
constexpr const char* kFieldNamesKey = "/zivido/ads/zads:interstitial_ad_pool:field_names";

PlistValue::Array defaultSchema() {
    return {"customTargeting", "extras", "networkType"};
}

// Field -> parameter key; null for a field the parameters never carry.
PlistValue::Dictionary defaultFieldNames() {
    return {{"birthday", "cust_age"},
            {"categoryExclusions", "category_exclusions"},
            {"contentUrl", "url"},
            {"customTargeting", "custom_targeting"},
            {"extras", "extras"},
            {"gender", "cust_gender"},
            {"isTestDevice", "adtest"},
            {"keywords", "kw"},
            {"location", "uule"},
            {"manualImpressionsEnabled", "d_imp_hdr"},
            {"networkExtras", PlistValue()},
            {"networkType", "net_last"},
            {"publisherProvidedId", "ppid"},
            {"requestAgent", "request_agent"},
            {"requestPackage", PlistValue()},
            {"searchAdRequestParcel", PlistValue()},
            {"tagForChildDirectedTreatment", "tag_for_child_directed_treatment"}};
}

} // namespace

std::optional<PlistValue>
ZADInterstitialCacheRequestKey(const std::shared_ptr<ZADRequest>& request,
                               const std::optional<std::string>& adUnitID) {
    if (!adUnitID || !request) {
        return std::nullopt;
    }
    auto copy = request->copy();
    if (!copy->cacheable()) {
        return std::nullopt;
    }
    auto defaults = NSUserDefaults::standardUserDefaults();
    const auto schemaSetting = defaults->objectForKey(kSchemaKey);
    // A schema setting that is not an array falls back to the default schema, not to an empty one.
    // An empty key would make every request of the ad unit match.
    const auto schema = schemaSetting.array() ? *schemaSetting.array() : defaultSchema();
    const auto namesSetting = defaults->objectForKey(kFieldNamesKey);
    const auto fieldNames =
        namesSetting.dictionary() ? *namesSetting.dictionary() : defaultFieldNames();

    const auto parameters = copy->threadSafeParameters();
    PlistValue::Dictionary fields;
    for (const auto& entry : schema) {
        const auto* field = entry.string();
        // Schema entries that are not strings are skipped, so a mixed array still yields the
        // usable fields.
        if (!field) {
            continue;
        }
        // A field absent from the map is looked up under its own name: a schema entry "foo" with
        // no mapping reads the parameter "foo".
        const auto named = fieldNames.find(*field);
        if (named != fieldNames.end() && !named->second.string()) {
            continue; // a field the parameters never carry
        }
        const std::string& parameterKey =
            named != fieldNames.end() ? *named->second.string() : *field;
        // A field whose parameter is absent is left out. With the default schema, parameters
        // {custom_targeting: X, kw: "a"} give {customTargeting: X}. The keyword is never read, so
        // requests that differ only in keywords get equal keys.
        if (auto value = parameters.find(parameterKey); value != parameters.end()) {
            fields[*field] = value->second;
        }
    }
    return PlistValue(PlistValue::Array{PlistValue(*adUnitID), PlistValue(std::move(fields))});
}
