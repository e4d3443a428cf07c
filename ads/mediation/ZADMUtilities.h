// Mediation ping URLs from their templates: the "@gw_...@" macros of a template replaced by
// this attempt's values, in a fixed order. Each value is URL-escaped before it goes in (the
// template's own text is kept), so that no value the server or an adapter sends can end the
// query parameter it stands in, add others, or form a macro of its own; a macro whose value
// is missing stays as it is.
#pragma once

#include <memory>
#include <optional>
#include <string>

class NSURL;

class ZADMUtilities {
public:
    // The three built-in templates, on the engine's ad server.
    static std::string clickTemplate();
    static std::string impressionTemplate();
    static std::string noFillTemplate();

    // Null when the expanded text is empty or not a URL.
    static std::shared_ptr<NSURL>
    mediationURLFromAdLocationIDAdNetworkRefreshAllocationIDAdNetworkIDQDataSessionIDSequenceNumberExitCodesDurationsFillStatus(
        const std::string& templateText, const std::optional<std::string>& adLocationID,
        bool adNetworkRefresh, const std::optional<std::string>& allocationID,
        const std::optional<std::string>& adNetworkID, const std::optional<std::string>& qData,
        const std::optional<std::string>& sessionID, const std::string& sequenceNumber,
        const std::optional<std::string>& exitCodes, const std::optional<std::string>& durations,
        const std::optional<std::string>& fillStatus);
};
