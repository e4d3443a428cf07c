// The in-app browser's web-view delegate: on top of the ad-view delegate's routing it
// counts the landing page's clicked and submitted navigations by scheme ("plpnc" for http,
// "plpsnc" for https), times the landing page's first start ("tlanding_page_load_start")
// and its last finish ("tlanding_page_load_end") in the ad's statistics, and keeps the
// browser's toolbar in step with each load. Local files never load: the ad-view
// delegate's routing refuses them.
#pragma once

#include "ads/render/adview/ZADAdViewDelegate.h"

class ZADBrowserViewController;

class ZADBrowserAdViewDelegate : public ZADAdViewDelegate {
    NS_OBJECT(ZADBrowserAdViewDelegate)
public:
    static std::shared_ptr<ZADBrowserAdViewDelegate> init() {
        return make<ZADBrowserAdViewDelegate>();
    }

    // The browser of a browser's ad view; null for any other ad view.
    static std::shared_ptr<ZADBrowserViewController> browserControllerForAdView(ZADAdView& adView);

    bool
    adViewShouldStartLoadWithRequestNavigationType(ZADAdView& adView,
                                                   const std::shared_ptr<NSURLRequest>& request,
                                                   UIWebViewNavigationType navigationType) override;
    void adViewDidStartLoad(ZADAdView& adView) override;
    void adViewDidFinishLoad(ZADAdView& adView) override;
    void adViewDidFailLoadWithError(ZADAdView& adView,
                                    const std::shared_ptr<NSError>& error) override;

protected:
    ZADBrowserAdViewDelegate() = default;
};
