// Hears the events an ad's page sends the application (a name and, when the page gave
// one, a text) through a ZEZ banner or interstitial. Both methods are optional: the empty
// body is a delegate that does not listen. Main thread.
#pragma once

#include <optional>
#include <string>

class ZEZBannerView;
class ZEZInterstitial;

class ZADAppEventDelegate {
public:
    virtual ~ZADAppEventDelegate() = default;
    virtual void adViewDidReceiveAppEventWithInfo(ZEZBannerView& banner, const std::string& name,
                                                  const std::optional<std::string>& info) {}
    virtual void interstitialDidReceiveAppEventWithInfo(ZEZInterstitial& interstitial,
                                                        const std::string& name,
                                                        const std::optional<std::string>& info) {}
};
