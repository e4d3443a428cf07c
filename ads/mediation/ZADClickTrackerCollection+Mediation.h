// Sending mediation pings from their templates through the process's click trackers (which
// follow redirects): each template that is text becomes one URL with a sequence number of
// its own.
#pragma once

#include "platform/foundation/PlistValue.h"

#include <optional>
#include <string>

class ZADClickTrackerCollection;
class ZADMConfig;

namespace ZADClickTrackerCollectionMediation {

// A missing list falls back to the default template (when one is given); an empty list
// sends nothing; elements that are not text are skipped; a missing qdata counts as "".
void trackMediationURLsFromTemplatesDefaultTemplateNetworkIDAllocationIDQDataAppKeyRefreshDurationsExitCodesFillStatus(
    ZADClickTrackerCollection& collection, const std::optional<PlistValue::Array>& templates,
    const std::optional<std::string>& defaultTemplate, const std::optional<std::string>& networkID,
    const std::optional<std::string>& allocationID, const std::optional<std::string>& qData,
    const std::string& appKey, bool refresh, const std::optional<std::string>& durations,
    const std::optional<std::string>& exitCodes, const std::optional<std::string>& fillStatus);

// The response's no-fill templates (the built-in one when it has none), with no network.
void trackNoFillURLsOfConfigDurationsExitCodesFillStatus(
    ZADClickTrackerCollection& collection, const ZADMConfig& config,
    const std::optional<std::string>& durations, const std::optional<std::string>& exitCodes,
    const std::optional<std::string>& fillStatus);

} // namespace ZADClickTrackerCollectionMediation
