/*
 * Turns the gathered Inputs into the dictionary of request parameters. The loading request's own
 * parameters are the base. Each optional input adds its key only when present or non-default, and
 * later writes override keys of the same name. The file also formats a list of valid sizes into
 * the "sz" text, and checks an ad response's size against that list.
 */
#include "ads/core/slot/ZADSlotRequestParameters.h"

#include "ads/signals/ZADSDKCoreRectDictionary.h"
#include "platform/graphics/NSValue.h"

#include <algorithm>

namespace {
// The owner's size keys: "sz", "format" and "fluid", "ad_frame" and "ad_bounds".
void addSizeParameters(const ZADSlotRequestParameters::Inputs& inputs,
                       PlistValue::Dictionary& parameters) {
    // An interstitial gets only its format. No "sz", "fluid", "ad_frame" or "ad_bounds" is added.
    if (inputs.interstitial) {
        parameters["format"] = PlistValue("interstitial_mb");
        return;
    }
    // A fluid banner is sent with a fixed base format and "fluid" set to height. Its valid sizes
    // are never consulted, even if present.
    if (ZADAdSizeIsFluid(inputs.adSize)) {
        parameters["format"] = PlistValue("320x50_mb");
        parameters["fluid"] = PlistValue("height");
    } else if (inputs.validAdSizes) {
        // Only an owner that lists its sizes names them; the server takes the others'
        // size from the frame.
        if (auto text =
                ZADSlotRequestParameters::multipleAdSizeParameterFromSizes(*inputs.validAdSizes);
            !text.empty()) {
            // If every listed size is invalid, the text is empty and "sz" is omitted.
            parameters["sz"] = PlistValue(std::move(text));
        }
    }
    // The owner's frame wins. Where the owner gave none, the ad view's frame is sent, and that
    // defaults to a zero rect with no ad view.
    parameters["ad_frame"] =
        ZADActiveViewRectDictionary(inputs.ownerFrame.value_or(inputs.adViewFrame));
    parameters["ad_bounds"] =
        ZADActiveViewRectDictionary(inputs.ownerBounds.value_or(inputs.adViewBounds));
}
} // namespace

PlistValue::Dictionary ZADSlotRequestParameters::parametersWithInputs(const Inputs& inputs) {
    // Later assignments overwrite any key of the same name that the request itself supplied.
    PlistValue::Dictionary parameters = inputs.requestParameters;
    // 0 means no correlator, so it is never sent.
    if (inputs.correlationID != 0) {
        parameters["correlation_id"] = PlistValue(inputs.correlationID);
    }
    PlistValue::Dictionary signals;
    if (!inputs.applicationStatistics.empty()) {
        signals["app"] = inputs.applicationStatistics;
    }
    if (!inputs.slotStatistics.empty()) {
        signals["slots"] = inputs.slotStatistics;
    }
    if (inputs.mediationExtras && !inputs.mediationExtras->empty()) {
        signals["request"] = *inputs.mediationExtras;
    }
    if (!inputs.adStatistics.empty()) {
        signals["ads"] = inputs.adStatistics;
    }
    // "quality_signals" appears only if at least one of app, slots, request or ads is non-empty.
    if (!signals.empty()) {
        parameters["quality_signals"] = std::move(signals);
    }
    if (!inputs.adUnitID.empty()) {
        parameters["slotname"] = PlistValue(inputs.adUnitID);
    }
    addSizeParameters(inputs, parameters);
    // A full-width size sends "smart_w"; only a smart banner adds "smart_h" as well.
    if (ZADAdSizeIsFullWidth(inputs.adSize)) {
        parameters["smart_w"] = PlistValue("full");
        if (ZADAdSizeIsSmartBanner(inputs.adSize)) {
            parameters["smart_h"] = PlistValue("auto");
        }
    }
    if (!inputs.requestID.empty()) {
        parameters["request_id"] = PlistValue(inputs.requestID);
    }
    if (inputs.adPosition) {
        parameters["ad_pos"] = *inputs.adPosition;
    }
    if (inputs.manualImpressions) {
        parameters["d_imp_hdr"] = PlistValue("1");
    }
    if (inputs.inAppPurchaseDelegate) {
        parameters["iap_set"] = PlistValue("1");
    }
    // HTTPS is forced unless the setting is stored and false. Unset counts as on.
    if (inputs.useHTTPS.isNull() || inputs.useHTTPS.boolValue()) {
        parameters["force_https"] = PlistValue("1");
    }
    // The content info is added only when the stored fingerprint is a string. Other stored types,
    // or null, send nothing.
    if (inputs.contentFingerprint.string()) {
        parameters["content_info"] = PlistValue::Dictionary{
            {"fingerprint", inputs.contentFingerprint}, {"v", PlistValue(1)}};
    }
    // A token forces HTTPS again, even when the setting turned it off above.
    if (inputs.token) {
        parameters["pan"] = PlistValue::Dictionary{{"token", PlistValue(*inputs.token)}};
        parameters["force_https"] = PlistValue("1");
    }
    if (inputs.viewHierarchy) {
        parameters["view_hierarchy"] = *inputs.viewHierarchy;
    }
    if (inputs.experiments.string()) {
        parameters["eid"] = inputs.experiments;
    }
    // The stored string is wrapped in a PlistValue and read as a boolean.
    if (PlistValue(inputs.prefetchEnabled).boolValue()) {
        parameters["_forcePrefetch"] = PlistValue("1");
    }
    if (inputs.location) {
        parameters["uule"] = *inputs.location;
    }
    // "cre" is sent only as "0". When reporting is on, the key is absent.
    if (!inputs.crashReportingEnabled) {
        parameters["cre"] = PlistValue("0");
    }
    return parameters;
}

// Sizes are joined with "|" in list order, and invalid ones are skipped. Fractional dimensions are
// truncated by the cast to unsigned long. If none is valid, the result is empty.
std::string ZADSlotRequestParameters::multipleAdSizeParameterFromSizes(
    const std::vector<std::shared_ptr<NSValue>>& sizes) {
    std::string joined;
    for (const auto& value : sizes) {
        const ZADAdSize size = ZADAdSizeFromValue(value);
        if (ZADAdSizeIsEqual(size, kZADAdSizeInvalid)) {
            continue;
        }
        // Each size is resolved to points for this screen before formatting. For example, a size
        // resolving to 320.0 by 50.0 gives "320x50".
        const CGSize resolved = ZADAdSizeGetCGSize(size);
        if (!joined.empty()) {
            joined += '|';
        }
        joined += std::to_string(static_cast<unsigned long>(resolved.width)) + "x" +
                  std::to_string(static_cast<unsigned long>(resolved.height));
    }
    return joined;
}

// The invalid check comes first, so an invalid adSize never matches an invalid list entry. An
// empty list gives false.
bool ZADSlotRequestParameters::validateAdResponseWithAdSizeAndValidAdSizes(
    ZADAdSize adSize, const std::vector<std::shared_ptr<NSValue>>& sizes) {
    return std::ranges::any_of(sizes, [adSize](const std::shared_ptr<NSValue>& value) {
        const ZADAdSize valid = ZADAdSizeFromValue(value);
        return !ZADAdSizeIsEqual(valid, kZADAdSizeInvalid) && ZADAdSizeIsEqual(valid, adSize);
    });
}
