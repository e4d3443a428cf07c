// An opener's reading of a "deeplink+" link:
// deeplink+://navigate?primaryUrl=...&primaryTrackingUrl=...&fallbackUrl=...
// &fallbackTrackingUrl=...: the primary URL with its tracking URLs when the device can
// open it, else the fallback ones (either may be absent). Other hosts and a missing primary
// URL give nothing. Only web tracking URLs are pinged. The opener opens what it gives as
// any other app link, whether the page asked or the user tapped the link in it. Links
// beyond the cap below give nothing and are logged; with the setting
// kDeeplinkPlusEnabledKey false, such a link is an app link like any other. Main thread.
#pragma once

#include "ads/base/ZADRateLimiter.h"
#include "ads/render/opener/ZADOpenerAction.h"

#include <cstddef>
#include <memory>

class NSURL;

class ZADOpenerDeeplinkPlusAction : public ZADOpenerAction {
    NS_OBJECT(ZADOpenerDeeplinkPlusAction)
public:
    static constexpr const char* kDeeplinkPlusEnabledKey = "/zivido/ads/deeplinkplus_enabled";
    // Tracking URLs a link may have pinged; the rest are dropped.
    static constexpr size_t kMaximumDeeplinkTrackingURLs = 16;
    // A page that navigates to deeplink+ links without end would have the engine ping
    // without end: at most this many links are followed in any such period.
    static constexpr size_t kMaximumDeeplinkPlusLinksPerPeriod = 4;
    static constexpr double kDeeplinkPlusPeriod = 10;

    static std::shared_ptr<ZADOpenerDeeplinkPlusAction>
    initWithContext(std::shared_ptr<ZADOpenerContext> context) {
        return make<ZADOpenerDeeplinkPlusAction>(std::move(context));
    }

    // Whether the URL is a deeplink+ link to be read here (the setting allows them).
    static bool isDeeplinkPlusLink(const NSURL& URL);
    // The link's app to open, its tracking URLs pinged; null when there is none.
    std::shared_ptr<NSURL> targetOfLink(const NSURL& URL);

private:
    using ZADOpenerAction::ZADOpenerAction;

    ZADRateLimiter limiter_{"ZADOpener: deeplink+ links", kMaximumDeeplinkPlusLinksPerPeriod,
                            kDeeplinkPlusPeriod};
};
