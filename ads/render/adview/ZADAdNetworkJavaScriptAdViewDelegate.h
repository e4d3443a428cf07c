// The web delegate of a slot's ad view while it shows an ad network's own script page. The
// page is the network's: it may have no ad, which it says by navigating to the network's
// passback URL (or to a "passback:" link), and it may load and paint nothing. So the load
// counts only once the page has painted: from its load's end, the page's pixels are checked
// every kCheckInterval, and the first check that finds them rendered hands the finished load
// to the banner delegate's handling (a valid ad, shown). A passback fails the load ("Passback
// URL received.", the slot's pending actions cancelled) and the slot's reload timer starts
// again; a page still blank after kMaximumFailedChecks checks fails it ("Ad check timed
// out.").
//
// Only the load it was made for is its business: once the slot has moved on to another ad,
// its checks stop and a passback is only refused. Main thread; the slot is held weakly.
#pragma once

#include "ads/render/adview/ZADAdViewRenderedCheckerDelegate.h"
#include "ads/render/adview/ZADBannerAdViewDelegate.h"

#include <cstdint>
#include <memory>

class NSTimer;
class NSURL;
class ZADAd;
class ZADAdViewRenderedChecker;

class ZADAdNetworkJavaScriptAdViewDelegate : public ZADBannerAdViewDelegate,
                                             public ZADAdViewRenderedCheckerDelegate {
    NS_OBJECT(ZADAdNetworkJavaScriptAdViewDelegate)
public:
    static constexpr double kCheckInterval = 0.2;
    // Failed checks allowed before the load fails: about 20 s of a blank page.
    static constexpr uint64_t kMaximumFailedChecks = 100;
    static constexpr const char* kPassbackReceived = "Passback URL received.";
    static constexpr const char* kCheckTimedOut = "Ad check timed out.";

    static std::shared_ptr<ZADAdNetworkJavaScriptAdViewDelegate>
    initWithSlot(const std::shared_ptr<ZADSlotAdViewEvents>& slot);
    // `passbackURL` may be null: only "passback:" links then tell of no ad.
    static std::shared_ptr<ZADAdNetworkJavaScriptAdViewDelegate>
    initWithSlotPassbackURL(const std::shared_ptr<ZADSlotAdViewEvents>& slot,
                            std::shared_ptr<NSURL> passbackURL);
    ~ZADAdNetworkJavaScriptAdViewDelegate() override;

    bool
    adViewShouldStartLoadWithRequestNavigationType(ZADAdView& adView,
                                                   const std::shared_ptr<NSURLRequest>& request,
                                                   UIWebViewNavigationType navigationType) override;
    void adViewDidFinishLoad(ZADAdView& adView) override;

    // From any thread: it runs on the main thread (queued there when called elsewhere).
    void adViewDidRenderContent(ZADAdView& adView) override;
    void adViewDidFailToRenderContent(ZADAdView& adView) override;

    const std::shared_ptr<NSURL>& passbackURL() const { return passbackURL_; }
    bool wasPassbackReceived() const { return wasPassbackReceived_; }
    bool renderingCheckHasStarted() const { return renderingCheckHasStarted_; }
    uint64_t checkRenderingCount() const { return checkRenderingCount_; }
    bool isCheckingRendering() const { return checkRenderingTimer_.lock() != nullptr; }

private:
    ZADAdNetworkJavaScriptAdViewDelegate(std::weak_ptr<ZADSlotAdViewEvents> slot,
                                         std::shared_ptr<NSURL> passbackURL);

    // Whether the slot still loads the ad this delegate was made for.
    bool isOwnLoad() const;
    bool rendersLoad(const ZADSlotAdViewEvents& slot) const override;
    void startRenderingTimer(ZADAdView& adView);
    void stopRenderingTimer();

    std::shared_ptr<NSURL> passbackURL_;
    // The ad the slot was loading when this delegate was made for it.
    std::weak_ptr<ZADAd> ownAd_;
    bool wasPassbackReceived_ = false;
    bool renderingCheckHasStarted_ = false;
    // The check found the page painted: its finishes are the banner's from then on.
    bool contentRendered_ = false;
    std::shared_ptr<ZADAdViewRenderedChecker> adViewRenderedChecker_;
    std::weak_ptr<NSTimer> checkRenderingTimer_;
    uint64_t checkRenderingCount_ = 0;
};
