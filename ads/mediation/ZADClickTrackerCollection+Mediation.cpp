/*
 * Turns mediation ping templates into URLs and hands each URL to a ZADClickTrackerCollection. The
 * general function picks the template list: the given list, or else the single default template.
 * For every string element it takes a fresh sequence number and the current session's ID from the
 * shared ZADApplication, then builds the URL through ZADMUtilities. The no-fill variant feeds it a
 * config's no-fill templates, app key and qdata, with no network or allocation ID and with refresh
 * off.
 */
#include "ads/mediation/ZADClickTrackerCollection+Mediation.h"

#include "ads/mediation/ZADMConfig.h"
#include "ads/mediation/ZADMUtilities.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "ads/signals/ZADSession.h"

namespace ZADClickTrackerCollectionMediation {

void trackMediationURLsFromTemplatesDefaultTemplateNetworkIDAllocationIDQDataAppKeyRefreshDurationsExitCodesFillStatus(
    ZADClickTrackerCollection& collection, const std::optional<PlistValue::Array>& templates,
    const std::optional<std::string>& defaultTemplate, const std::optional<std::string>& networkID,
    const std::optional<std::string>& allocationID, const std::optional<std::string>& qData,
    const std::string& appKey, bool refresh, const std::optional<std::string>& durations,
    const std::optional<std::string>& exitCodes, const std::optional<std::string>& fillStatus) {
    PlistValue::Array list;
    if (templates) {
        // A given list that is empty is still used as it is, so the default template is not added
        // to it.
        list = *templates;
    } else if (defaultTemplate) {
        list.emplace_back(*defaultTemplate);
    }
    auto application = ZADApplication::sharedInstance();
    for (const auto& element : list) {
        const auto* text = element.string();
        if (!text) {
            continue;
        }
        // A number is taken for each template, so two templates in one call get different numbers;
        // skipped elements take none.
        const std::string sequenceNumber = application->nextSequenceNumberAsString();
        const auto& session = application->currentSession();
        auto URL = ZADMUtilities::
            mediationURLFromAdLocationIDAdNetworkRefreshAllocationIDAdNetworkIDQDataSessionIDSequenceNumberExitCodesDurationsFillStatus(
                *text, appKey, refresh, allocationID, networkID, qData.value_or(""),
                session ? std::optional(session->uniqueID()) : std::nullopt, sequenceNumber,
                exitCodes, durations, fillStatus);
        // A template the builder cannot turn into a URL is dropped without any report.
        if (URL) {
            collection.trackURL(URL);
        }
    }
}

void trackNoFillURLsOfConfigDurationsExitCodesFillStatus(
    ZADClickTrackerCollection& collection, const ZADMConfig& config,
    const std::optional<std::string>& durations, const std::optional<std::string>& exitCodes,
    const std::optional<std::string>& fillStatus) {
    const auto& qdata = config.qdata();
    trackMediationURLsFromTemplatesDefaultTemplateNetworkIDAllocationIDQDataAppKeyRefreshDurationsExitCodesFillStatus(
        collection, config.noFillURLs(), ZADMUtilities::noFillTemplate(), std::nullopt,
        std::nullopt, qdata ? std::optional(qdata->stringValue()) : std::nullopt, config.appKey(),
        false, durations, exitCodes, fillStatus);
}

} // namespace ZADClickTrackerCollectionMediation
