/*
 * Reads an ad's click-protection settings and reports each blocked navigation. With reporting
 * templates, every template is filled with the escaped navigation URL and pinged. Without them,
 * the active core page is told instead. Parsing keeps only texts, and caps them at
 * kMaximumReportingURLs.
 */
#include "ads/core/ZADAutoClickProtection.h"

#include "ads/base/NSString+ZADURLEncoding.h"
#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSDKCorePage.h"
#include "ads/signals/ZADPinger.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"

using namespace ZADNSURLUtilities;
using namespace ZADURLEncoding;

std::shared_ptr<ZADAutoClickProtection>
ZADAutoClickProtection::initWithDictionary(const PlistValue::Dictionary& dictionary) {
    auto protection = make<ZADAutoClickProtection>();
    // Protection stays off unless the key is present; any value is read through boolValue.
    if (const auto found = dictionary.find("enable_protection"); found != dictionary.end()) {
        protection->enabled_ = found->second.boolValue();
    }
    const auto found = dictionary.find("reporting_urls");
    // A missing or non-array "reporting_urls" leaves the list empty.
    if (found == dictionary.end() || !found->second.array()) {
        return protection;
    }
    for (const auto& url : *found->second.array()) {
        // Entries that are not texts are skipped and do not count toward the cap.
        if (!url.string()) {
            continue;
        }
        // The check comes before the push, so the log line appears only when a further text
        // follows the sixteenth.
        if (protection->reportingURLs_.size() == kMaximumReportingURLs) {
            NSLog("ZADAutoClickProtection: only the first %@ reporting URLs are kept",
                  std::to_string(kMaximumReportingURLs));
            break;
        }
        protection->reportingURLs_.push_back(*url.string());
    }
    return protection;
}

void ZADAutoClickProtection::reportSpamOpenActionWithAdDebugDialogStringNavigationURLString(
    const std::optional<std::string>& adDebugDialogString,
    const std::string& navigationURLString) const {
    // Templates take precedence: the debug text is used only on the core-page path.
    if (!reportingURLs_.empty()) {
        reportSpamOpenActionWithNavigationURLString(navigationURLString);
        return;
    }
    auto corePage = ZADSDKCoreController::sharedInstance()->activeSDKCoreWebView();
    // Without an active core page the blocked navigation goes unreported.
    if (!corePage) {
        return;
    }
    PlistValue::Dictionary userInfo;
    if (adDebugDialogString) {
        userInfo.emplace("debugDialog", PlistValue(*adDebugDialogString));
    }
    if (!navigationURLString.empty()) {
        userInfo.emplace("navigationURL", PlistValue(navigationURLString));
    }
    corePage->postJSNotificationUserInfo("navigationBlocked", userInfo);
}

void ZADAutoClickProtection::reportSpamOpenActionWithNavigationURLString(
    const std::string& navigationURLString) const {
    static const std::string placeholder = "{NAVIGATION_URL}";
    const std::string escaped = zad_stringByEscapingAsURLParameter(navigationURLString);
    // Each template is copied, so the stored one keeps its placeholder for the next report.
    for (std::string report : reportingURLs_) {
        // The search resumes after the inserted text, so an escaped URL that itself contains the
        // placeholder is not replaced again and the loop ends.
        for (size_t at = report.find(placeholder); at != std::string::npos;
             at = report.find(placeholder, at + escaped.size())) {
            report.replace(at, placeholder.size(), escaped);
        }
        auto URL = NSURL::URLWithString(report);
        // A filled template that does not parse, or is not a web URL, is skipped; the others are
        // still pinged.
        if (!URL || !zad_isWebURL(*URL)) {
            NSLog("ZADAutoClickProtection: a report URL that is not a web URL is not pinged");
            continue;
        }
        ZADPinger::sharedInstance()->pingURLStringQueueCompletionBlock(report, nullptr, nullptr);
    }
}
