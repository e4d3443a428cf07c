/*
 * Turns one recorder's completed variables into a single GET URL on the configured server, with
 * service, version, action, custom parameters, experiments and timings as query parameters, and
 * sends it with the configuration's User-Agent. Parameter and experiment values containing the
 * advertising identifier are dropped. Building the URL removes each valid variable it includes
 * from the recorder, so a later report does not repeat it. The completion, when given, runs on the
 * main queue with the response and error; the body is discarded.
 */
#include "ads/signals/ZADCSIReporter.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/signals/ZADCSIConfiguration.h"
#include "ads/signals/ZADCSITimeRecorder.h"
#include "ads/signals/ZADCSIVariableTiming.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLConnection.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) {
        // {"a","b"} gives "a,b". An empty first part leaves the text empty, so the next part gets
        // no leading comma.
        text += (text.empty() ? "" : ",") + part;
    }
    return text;
}

std::string milliseconds(double seconds) {
    // Seconds are rounded to whole milliseconds and negatives are floored at 0: 0.0125 s gives
    // llround(12.5) = 13, and -0.2 s gives 0.
    return std::to_string(
        static_cast<unsigned long long>(std::max(0LL, std::llround(seconds * 1000))));
}

} // namespace

ZADCSIReporter::ZADCSIReporter(std::shared_ptr<ZADCSIConfiguration> configuration)
    : configuration_(std::move(configuration)) {}

std::shared_ptr<ZADCSIReporter>
ZADCSIReporter::initWithConfiguration(std::shared_ptr<ZADCSIConfiguration> configuration) {
    // Without a configuration there is no reporter.
    return configuration ? make<ZADCSIReporter>(std::move(configuration)) : nullptr;
}

std::shared_ptr<NSURL> ZADCSIReporter::URLForTimeRecorder(ZADCSITimeRecorder& recorder) {
    const auto completed = recorder.completedVariables();
    // With nothing completed there is no URL, and so no request.
    if (completed.empty()) {
        return nullptr;
    }
    const std::string identifier =
        ASIdentifierManager::sharedManager()->advertisingIdentifierUUIDString();
    const auto carriesIdentifier = [&identifier](const std::string& value) {
        // An empty identifier filters nothing, since every string contains the empty string.
        return !identifier.empty() && value.find(identifier) != std::string::npos;
    };

    PlistValue::Dictionary parameters{
        {"s", PlistValue(configuration_->serviceName())},
        {"v", PlistValue(std::to_string(configuration_->version()))},
        {"action", PlistValue(recorder.action())},
    };
    // Custom parameters are written after "s", "v" and "action", so one with the same key replaces
    // them.
    for (const auto& [key, value] : recorder.customizedParameters()) {
        if (!carriesIdentifier(value)) {
            parameters[key] = PlistValue(value);
        }
    }
    std::vector<std::string> experiments;
    for (const auto& experiment : recorder.experimentIDs()) {
        if (!carriesIdentifier(experiment)) {
            experiments.push_back(experiment);
        }
    }
    if (!experiments.empty()) {
        parameters["e"] = PlistValue(joined(experiments));
    }
    std::vector<std::string> lengths;
    std::vector<std::string> ends;
    const double startTime = recorder.startTime();
    for (const auto& [key, variable] : completed) {
        // Invalid variables are skipped and stay in the recorder.
        if (!variable->isValid()) {
            continue;
        }
        // For a recorder started at 10.0 s and a variable "load" starting at 10.5 s with length
        // 0.25 s, "it" gets "load.250" and "irt" gets "load.750", its end relative to the
        // recorder's start.
        lengths.push_back(variable->name() + "." + milliseconds(variable->length()));
        ends.push_back(variable->name() + "." +
                       milliseconds(variable->start() + variable->length() - startTime));
        // The loop walks the copy taken above, so removing from the recorder does not disturb the
        // iteration.
        recorder.removeCompletedVariableForKey(key);
    }
    // "it" is always present, and is empty when every completed variable was invalid.
    parameters["it"] = PlistValue(joined(lengths));
    if (recorder.reportIRT() && !ends.empty()) {
        parameters["irt"] = PlistValue(joined(ends));
    }
    // A server string that does not parse as a URL gives no URL.
    auto server = NSURL::URLWithString(configuration_->server());
    return server ? ZADNSURLUtilities::zad_URLByAppendingQueryParameters(*server, parameters)
                  : nullptr;
}

void ZADCSIReporter::reportTimeRecorderCompletionBlock(ZADCSITimeRecorder& recorder,
                                                       Completion completion) {
    // When reporting is disabled, or when there is no URL, the call returns without invoking the
    // completion.
    if (!configuration_->reportingEnabled()) {
        return;
    }
    auto url = URLForTimeRecorder(recorder);
    if (!url) {
        return;
    }
    auto request = NSMutableURLRequest::requestWithURL(url);
    request->setValueForHTTPHeaderField(configuration_->userAgent(), "User-Agent");
    NSURLConnection::sendAsynchronousRequestQueueCompletionHandler(
        request, dispatch_get_main_queue(),
        [completion = std::move(completion)](std::shared_ptr<NSURLResponse> response,
                                             std::optional<std::vector<uint8_t>>,
                                             std::shared_ptr<NSError> error) {
            if (completion) {
                completion(std::move(response), std::move(error));
            }
        });
}
