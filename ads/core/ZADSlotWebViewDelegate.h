// The web delegate of a slot's ad view as the loading core uses it: the rendering layer's
// delegate that turns the ad page's loads into the slot's outcome and its taps into clicks.
// Made with the ad view (ZADSlotAdView::makeForSlot).
//
// An ad network's own script (an ad whose page the network serves through us) gets a
// delegate of its own, which the rendering layer makes through the factory it registers:
// it holds the slot's load until the page has painted something and fails it when the page
// navigates to the network's passback. The core only asks for one.
#pragma once

#include <functional>
#include <memory>

class NSURL;
class ZADAutoClickProtection;
class ZADSlot;
class ZADSlotAdView;

class ZADSlotWebViewDelegate {
public:
    using AdNetworkJavaScriptFactory = std::function<std::shared_ptr<ZADSlotWebViewDelegate>(
        ZADSlotAdView& adView, const std::shared_ptr<ZADSlot>& slot,
        const std::shared_ptr<NSURL>& passbackURL)>;

    virtual ~ZADSlotWebViewDelegate() = default;

    // The protection the clicks of the ad about to show go under.
    virtual void setAutoClickProtection(std::shared_ptr<ZADAutoClickProtection> protection) = 0;

    // A new delegate for the network's script page in `adView`, already the view's delegate
    // (the passback URL may be null); null before the rendering layer registered.
    static std::shared_ptr<ZADSlotWebViewDelegate>
    makeAdNetworkJavaScriptDelegate(ZADSlotAdView& adView, const std::shared_ptr<ZADSlot>& slot,
                                    const std::shared_ptr<NSURL>& passbackURL);
    static void setAdNetworkJavaScriptFactory(AdNetworkJavaScriptFactory factory);
};
