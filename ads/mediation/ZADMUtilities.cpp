/*
 * Builds the click, impression and no-fill templates on the ad server, and expands any template by
 * replacing each listed macro whose value is present with its escaped value, then parsing the
 * result as a URL.
 */
#include "ads/mediation/ZADMUtilities.h"

#include "ads/base/NSMutableString+ZADReplaceContentAdditions.h"
#include "ads/base/NSString+ZADURLEncoding.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/public/ZADRequest.h"
#include "platform/foundation/NSURL.h"

#include <utility>

// Click carries location, qdata, network id, SDK version, session, sequence and refresh macros.
// Impression adds adt and aec, while no-fill drops the network id and refresh but keeps aec and
// adt.
std::string ZADMUtilities::clickTemplate() {
    return ZADAdServer::URLForPath(
        "/clk?ad_loc=@gw_adlocid@&qdata=@gw_qdata@&ad_network_id=@gw_adnetid@&js=@gw_sdkver@"
        "&session_id=@gw_sessid@&seq_num=@gw_seqnum@&nr=@gw_adnetrefresh@");
}

std::string ZADMUtilities::impressionTemplate() {
    return ZADAdServer::URLForPath(
        "/imp?ad_loc=@gw_adlocid@&qdata=@gw_qdata@&ad_network_id=@gw_adnetid@&js=@gw_sdkver@"
        "&session_id=@gw_sessid@&seq_num=@gw_seqnum@&nr=@gw_adnetrefresh@&adt=@gw_adt@"
        "&aec=@gw_aec@");
}

std::string ZADMUtilities::noFillTemplate() {
    return ZADAdServer::URLForPath(
        "/nofill?ad_loc=@gw_adlocid@&qdata=@gw_qdata@&js=@gw_sdkver@&session_id=@gw_sessid@"
        "&seq_num=@gw_seqnum@&aec=@gw_aec@&adt=@gw_adt@");
}

std::shared_ptr<NSURL> ZADMUtilities::
    mediationURLFromAdLocationIDAdNetworkRefreshAllocationIDAdNetworkIDQDataSessionIDSequenceNumberExitCodesDurationsFillStatus(
        const std::string& templateText, const std::optional<std::string>& adLocationID,
        bool adNetworkRefresh, const std::optional<std::string>& allocationID,
        const std::optional<std::string>& adNetworkID, const std::optional<std::string>& qData,
        const std::optional<std::string>& sessionID, const std::string& sequenceNumber,
        const std::optional<std::string>& exitCodes, const std::optional<std::string>& durations,
        const std::optional<std::string>& fillStatus) {
    // qData and fillStatus default to empty, gw_devid is always empty, and gw_adnetrefresh is "1"
    // or "0", so these four macros are always replaced. The others stay as written when their
    // value is missing. For example, with no refresh and no qData the click template gives
    // "qdata=&" and "nr=0".
    const std::pair<const char*, std::optional<std::string>> macros[] = {
        {"gw_adlocid", adLocationID},
        {"gw_qdata", qData.value_or("")},
        {"gw_sdkver", ZADRequest::sdkVersion()},
        {"gw_sessid", sessionID},
        {"gw_seqnum", sequenceNumber},
        {"gw_devid", ""},
        {"gw_adnetrefresh", adNetworkRefresh ? "1" : "0"},
        {"gw_adnetid", adNetworkID},
        {"gw_allocid", allocationID},
        {"gw_aec", exitCodes},
        {"gw_adt", durations},
        {"gw_adnetstatus", fillStatus.value_or("")},
    };
    std::string text = templateText;
    for (const auto& [name, value] : macros) {
        if (value) {
            ZADReplaceContentAdditions::zad_replaceAtQuotedKeywordPatternWithString(
                text, name, ZADURLEncoding::zad_stringByEscapingAsURLParameter(*value));
        }
    }
    // For example, a template of only "@gw_devid@" expands to empty text and yields null.
    return text.empty() ? nullptr : NSURL::URLWithString(text);
}
