// The web delegate an ad app screen installs on its ad view: it times the landing page in
// the ad's statistics ("tlanding_page_load_start" once, "tlanding_page_load_end" at every
// finished load), pings the ad's click URLs on each link click (unless
// "/zivido/ads/disable_interstitial_click_ping_on_click_navigation" is "1"), and lets the
// rich-media script be served only while a page loads: one count on the interceptor from a
// load's start to its finish or failure, a cancelled one's next start or the delegate's
// end. Main thread.
#pragma once

#include "ads/core/ZADMRAIDInterceptionHold.h"
#include "ads/render/adview/ZADAdViewDelegate.h"

class ZADAdAppViewController;

class ZADAdAppAdViewDelegate : public ZADAdViewDelegate {
    NS_OBJECT(ZADAdAppAdViewDelegate)
public:
    static std::shared_ptr<ZADAdAppAdViewDelegate>
    initWithAdAppViewController(const std::shared_ptr<ZADAdAppViewController>& controller);

    bool
    adViewShouldStartLoadWithRequestNavigationType(ZADAdView& adView,
                                                   const std::shared_ptr<NSURLRequest>& request,
                                                   UIWebViewNavigationType navigationType) override;
    void adViewDidStartLoad(ZADAdView& adView) override;
    void adViewDidFinishLoad(ZADAdView& adView) override;
    void adViewDidFailLoadWithError(ZADAdView& adView,
                                    const std::shared_ptr<NSError>& error) override;
    // The page went unasked: the slot hears it when the page is its ad, and a screen that is
    // up goes, having nothing left to show.
    void adViewPageDidEnd(ZADAdView& adView, UIWebViewPageEnd reason) override;

    std::shared_ptr<ZADAdAppViewController> adAppViewController() const {
        return adAppViewController_.lock();
    }

protected:
    ZADAdAppAdViewDelegate() = default;

private:
    void setLandingPageTime(const char* key, bool overwrite);

    std::weak_ptr<ZADAdAppViewController> adAppViewController_;
    ZADMRAIDInterceptionHold interception_;
    // The page went unasked and the failure that follows it is still to come.
    bool pageEndFailureToCome_ = false;
};
