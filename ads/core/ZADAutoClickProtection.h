// Click-protection settings an ad brings: whether protection is on and where blocked
// navigations are reported. The opener enforces it (an untouched ad cannot navigate) and
// reports each navigation it blocks here.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZADAutoClickProtection : public NSObject {
    NS_OBJECT(ZADAutoClickProtection)
public:
    // Each blocked navigation pings every template: a server cannot make it more pings.
    static constexpr size_t kMaximumReportingURLs = 16;

    // {"enable_protection": bool, "reporting_urls": [texts]}; other values are ignored, and
    // templates past kMaximumReportingURLs are dropped with a log line.
    static std::shared_ptr<ZADAutoClickProtection>
    initWithDictionary(const PlistValue::Dictionary& dictionary);
    static std::shared_ptr<ZADAutoClickProtection>
    initWithAutoClickProtectionEnabled(bool enabled) {
        auto protection = make<ZADAutoClickProtection>();
        protection->enabled_ = enabled;
        return protection;
    }

    bool enabled() const { return enabled_; }
    // Templates holding "{NAVIGATION_URL}".
    const std::vector<std::string>& reportingURLs() const { return reportingURLs_; }

    // A navigation was blocked. Without reporting templates the core page hears
    // "navigationBlocked" with the ad's debug text and the URL; otherwise each template is
    // pinged with the URL in it.
    void reportSpamOpenActionWithAdDebugDialogStringNavigationURLString(
        const std::optional<std::string>& adDebugDialogString,
        const std::string& navigationURLString) const;
    // Each template with every "{NAVIGATION_URL}" replaced by the escaped URL, pinged; only
    // web URLs are pinged.
    void reportSpamOpenActionWithNavigationURLString(const std::string& navigationURLString) const;

private:
    ZADAutoClickProtection() = default;

    bool enabled_ = false;
    std::vector<std::string> reportingURLs_;
};
