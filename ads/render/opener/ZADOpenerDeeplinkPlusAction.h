// An opener's reading of a "deeplink+" link:
// deeplink+://navigate?primaryUrl=...&primaryTrackingUrl=...&fallbackUrl=...
// &fallbackTrackingUrl=...: the primary URL with its tracking URLs when the device can
// open it, else the fallback ones (either may be absent). Other hosts and a missing primary
// URL give nothing. The opener opens what it gives as any other app link, whether the page
// asked or the user tapped the link in it; only once the opener lets it through are its web
// tracking URLs pinged (a refused open is no click). Links beyond the cap below are not
// followed and are logged; with the setting kDeeplinkPlusEnabledKey false, such a link is an
// app link like any other. Main thread.
#pragma once

#include "ads/base/ZADRateLimiter.h"
#include "ads/render/opener/ZADOpenerAction.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // What a link asks for: the app to open and the tracking URLs that go with it.
    struct Link {
        std::shared_ptr<NSURL> target;
        std::vector<std::string> trackingURLs;
    };
    // The link read, with no side effect; none when it names no app to open.
    static std::optional<Link> linkOf(const NSURL& URL);
    // The opener let the link's app through: pings its tracking URLs, unless the cap refuses
    // the link (false).
    bool follow(const Link& link);

private:
    using ZADOpenerAction::ZADOpenerAction;

    ZADRateLimiter limiter_{"ZADOpener: deeplink+ links", kMaximumDeeplinkPlusLinksPerPeriod,
                            kDeeplinkPlusPeriod};
};
