// The web delegate of a slot's ad view, for banner and interstitial HTML ads: it turns the
// ad page's load into the slot's outcome and the user's taps on the page into clicks.
//
// A page that finishes while the slot renders is its valid ad (the view is shown); a page
// that fails while the slot renders it fails the load with the network request error (the
// ad view passes on a cancelled page load only when "use_cancelled_url_error" says so), but
// for a page its web view ended for not answering: an internal error saying so. A page that
// went unasked (its process ended, or the engine ended it past a bound) is the slot's to
// hear at any time, the load ended or not: the view shows nothing. A page may
// hold back the end of its load (the page-load delay): the finish counts only once the delay is
// back to 0, and a cancelled delay fails the load unless the ad is already valid. Each page starts
// without a delay, so a delay that was never lifted cannot hold back the next ad.
//
// A navigation is a click when the user has touched the ad view, at least 0.15 s after
// the ad loaded, outside a back, forward or reload, while the slot is not rendering, did
// not fail its core page and is not invalidated. A click never navigates the ad view: the
// link the page would have loaded becomes the slot's click URL, and a web one goes to the
// opener, which lets one through for each tap on the ad (a page that navigates in a loop
// once touched leaves the app once), counts the click, pings the ad's click URLs and leaves
// the application; any other click (an "about:" page) is only counted on the slot. Clicks
// go under the cap on navigations into other applications: beyond it they are refused, not
// counted.
//
// The banner's own page messages are handled here: app events, the ad app's custom close
// and properties, and the page-load delay, whose count this delegate hears.
//
// Main thread; the slot is held weakly.
#pragma once

#include "ads/core/ZADSlotWebViewDelegate.h"
#include "ads/render/adview/ZADAdViewDelegate.h"
#include "ads/render/zmsg/ZADDelayLoadDelegate.h"

#include <memory>

class NSError;
class ZADDelayPageLoadZMSGHandler;
class ZADSlotAdViewEvents;
class ZADZMSGHandler;

class ZADBannerAdViewDelegate : public ZADAdViewDelegate,
                                public ZADDelayLoadDelegate,
                                public ZADSlotWebViewDelegate {
    NS_OBJECT(ZADBannerAdViewDelegate)
public:
    static constexpr double kMinimumSecondsFromLoadToClick = 0.15;

    static std::shared_ptr<ZADBannerAdViewDelegate>
    initWithSlot(const std::shared_ptr<ZADSlotAdViewEvents>& slot);
    // With the opener its clicks go to.
    static std::shared_ptr<ZADBannerAdViewDelegate>
    initWithSlotOpener(const std::shared_ptr<ZADSlotAdViewEvents>& slot,
                       std::shared_ptr<ZADOpener> opener);

    bool isClick(UIWebViewNavigationType navigationType) const;
    // Its opener's.
    void setAutoClickProtection(std::shared_ptr<ZADAutoClickProtection> protection) override;

    bool
    adViewShouldStartLoadWithRequestNavigationType(ZADAdView& adView,
                                                   const std::shared_ptr<NSURLRequest>& request,
                                                   UIWebViewNavigationType navigationType) override;
    void adViewDidStartLoad(ZADAdView& adView) override;
    void adViewDidFinishLoad(ZADAdView& adView) override;
    void adViewDidFailLoadWithError(ZADAdView& adView,
                                    const std::shared_ptr<NSError>& error) override;
    // The slot hears it (ZADSlotAdViewEvents::adPageDidEnd), whether its load has ended or
    // not: unlike a late load failure, it leaves the ad view empty.
    void adViewPageDidEnd(ZADAdView& adView, UIWebViewPageEnd reason) override;
    // Passed on to the slot.
    void adViewContentSizeDidChange(ZADAdView& adView, const CGSize& size) override;

    // The page-load delay's handler tells of its count.
    void loadHandlerDidChangeDelayFromTo(ZADZMSGHandler& handler, int64_t oldDelay,
                                         int64_t newDelay) override;
    void loadHandlerDidCancel(ZADZMSGHandler& handler) override;

    std::shared_ptr<ZADSlotAdViewEvents> slot() const { return slot_.lock(); }
    bool isLoadDelayed() const { return loadDelayed_; }
    bool isLoadFinished() const { return loadFinished_; }

protected:
    ZADBannerAdViewDelegate(std::weak_ptr<ZADSlotAdViewEvents> slot,
                            std::shared_ptr<ZADOpener> opener);
    // The last step of every factory's: the page-load delay's handler tells this delegate
    // of the page's delays, so it is made once the delegate is.
    void addDelayPageLoadHandler();
    // The load the slot renders has failed, with the network request error unless given
    // another.
    void failRenderingLoad(std::shared_ptr<NSError> error = nullptr);
    // Whether a page failure now ends the slot's load: while the slot renders.
    virtual bool rendersLoad(const ZADSlotAdViewEvents& slot) const;

private:
    std::weak_ptr<ZADSlotAdViewEvents> slot_;
    std::shared_ptr<ZADDelayPageLoadZMSGHandler> delayPageLoadHandler_;
    bool loadDelayed_ = false;
    bool loadFinished_ = false;
};
