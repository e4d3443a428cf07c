/*
 * Reads deeplink+ links and pings their tracking URLs. isDeeplinkPlusLink decides whether a URL is
 * read here at all. linkOf turns it, with no side effect, into the app to open plus the tracking
 * texts that go with that choice. Once the opener lets the open through, follow checks the
 * per-period cap and pings only the web URLs among those texts, up to the per-link limit.
 */
#include "ads/render/opener/ZADOpenerDeeplinkPlusAction.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "ads/signals/ZADDevice.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"

using namespace ZADNSURLUtilities;

namespace {

// The web URLs among `texts`, at most `limit` of them: a page must not have the engine
// request its files, or anything without end.
std::vector<ZADClickTrackerCollection::URLOrText> webURLs(const std::vector<std::string>& texts,
                                                          size_t limit) {
    std::vector<ZADClickTrackerCollection::URLOrText> urls;
    // A link may carry any number of them: the log tells how many were left, in one line.
    size_t notWeb = 0;
    for (const auto& text : texts) {
        auto url = NSURL::URLWithString(text);
        // A text that does not parse counts as not web, the same as a parsed URL of another
        // scheme.
        if (!url || !zad_isWebURL(*url)) {
            ++notWeb;
            continue;
        }
        // With limit 16 and 20 web texts, the first 16 are kept, the 17th logs once and ends the
        // loop. Texts after the break are never looked at, so non-web ones there go uncounted.
        if (urls.size() == limit) {
            NSLog("ZADOpener: deeplink+ tracking URLs beyond %lu are not pinged",
                  static_cast<unsigned long>(limit));
            break;
        }
        urls.emplace_back(url);
    }
    if (notWeb > 0) {
        NSLog("ZADOpener: %lu deeplink+ tracking URLs that are not web URLs are not pinged",
              static_cast<unsigned long>(notWeb));
    }
    return urls;
}

} // namespace

bool ZADOpenerDeeplinkPlusAction::isDeeplinkPlusLink(const NSURL& URL) {
    if (NSString::lowercaseString(URL.scheme()) != "deeplink+") {
        return false;
    }
    const PlistValue enabled =
        NSUserDefaults::standardUserDefaults()->objectForKey(kDeeplinkPlusEnabledKey);
    // An unset setting (null) counts as on; only a value that reads false turns the reading off.
    return enabled.isNull() || enabled.boolValue();
}

std::optional<ZADOpenerDeeplinkPlusAction::Link>
ZADOpenerDeeplinkPlusAction::linkOf(const NSURL& URL) {
    if (NSString::lowercaseString(URL.host()) != "navigate") {
        return std::nullopt;
    }
    const auto primaryText = zad_parameterValueForKey(URL, "primaryUrl");
    auto primary = primaryText ? NSURL::URLWithString(*primaryText) : nullptr;
    if (!primary) {
        return std::nullopt;
    }
    const auto fallbackText = zad_parameterValueForKey(URL, "fallbackUrl");
    auto fallback = fallbackText ? NSURL::URLWithString(*fallbackText) : nullptr;
    // Only the primary text is checked with the device. The fallback is taken unchecked, and the
    // tracking key follows whichever was chosen.
    const bool primaryOpens =
        ZADDevice::sharedInstance()->canOpenURLs({*primaryText}).at(*primaryText);
    auto target = primaryOpens ? primary : fallback;
    if (!target) {
        return std::nullopt;
    }
    auto tracking =
        zad_parameterValuesForKey(URL, primaryOpens ? "primaryTrackingUrl" : "fallbackTrackingUrl");
    return Link{std::move(target), tracking ? std::move(*tracking) : std::vector<std::string>()};
}

bool ZADOpenerDeeplinkPlusAction::follow(const Link& link) {
    // The cap comes before any ping, so a refused link pings nothing and the caller sees false.
    if (!limiter_.admit()) {
        return false;
    }
    auto urls = webURLs(link.trackingURLs, kMaximumDeeplinkTrackingURLs);
    if (!urls.empty()) {
        ZADClickTrackerCollection::sharedInstance()->trackURLsCacheEnabled(urls, false);
    }
    return true;
}
