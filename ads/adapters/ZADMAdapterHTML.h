// The built-in banner adapter for networks that send their ad as HTML in the mediation
// entry's credentials ("adxtym_html"), with an optional passback URL
// ("adxtym_passback_url") the page navigates to when it has no ad. It renders the HTML in a
// plain web view of its own, in the web process its pages share (ZADMHTMLWebProcessSpare),
// and delivers the view only once the page has painted: its pixels are checked
// (ZADMWebViewRenderedChecker) every kCheckInterval, and, once the page has loaded, as it
// finishes loading and as each new picture of it arrives; a page still blank after
// kMaximumChecks checks (about 20 s of a still page; sooner for one that repaints while
// blank) is given up silently, left to the network's time-out in the waterfall. A
// navigation to the passback is the network's no fill, and a page that goes unasked (its
// process ended, or the engine ended it past a bound) fails the network's ad, delivered or
// not. Interstitials are refused.
//
// The engine paints a page only in a window, so while its check runs the web view waits in
// an off-screen window of the adapter's (never shown); the banner takes it from there.
//
// Main thread; the connector is held weakly.
#pragma once

#include "ads/adapters/ZADMWebViewRenderedCheckerDelegate.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"
#include "platform/webkit/UIWebViewDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

class NSError;
class NSTimer;
class NSURL;
class UIWebView;
class UIWindow;
class ZADMWebViewRenderedChecker;

class ZADMAdapterHTML : public NSObject,
                        public ZADMAdNetworkAdapter,
                        public UIWebViewDelegate,
                        public ZADMWebViewRenderedCheckerDelegate {
    NS_OBJECT(ZADMAdapterHTML)
public:
    static constexpr const char* kClassName = "ZADMAdapterHTML";
    static constexpr const char* kAdapterVersion = "1.1";
    static constexpr const char* kHTMLKey = "adxtym_html";
    static constexpr const char* kPassbackURLKey = "adxtym_passback_url";
    static constexpr const char* kErrorDomain = "com.zivido.ads";
    static constexpr double kCheckInterval = 0.2;
    static constexpr uint64_t kMaximumChecks = 101;
    // Where the HTML's relative links lead.
    static constexpr const char* kBaseURL = "https://adx.zivido.com/";

    static void registerClass();
    static std::shared_ptr<ZADMAdapterHTML>
    initWithZADMAdNetworkConnector(const std::shared_ptr<ZADMAdNetworkConnector>& connector);
    ~ZADMAdapterHTML() override;

    void getBannerWithSize(ZADAdSize adSize) override;
    void getInterstitial() override;
    void presentInterstitialFromRootViewController(
        const std::shared_ptr<UIViewController>& root) override;
    void stopBeingDelegate() override;
    bool isBannerAnimationOK(long) override { return true; }

    bool webViewShouldStartLoadWithRequestNavigationType(
        UIWebView& webView, const std::shared_ptr<NSURLRequest>& request,
        UIWebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(UIWebView& webView) override;
    void webViewDidUpdatePageSnapshot(UIWebView& webView) override;
    void webViewIsRendered(UIWebView& webView, bool rendered) override;
    // The page went unasked, before or after the banner took it: the network's ad fails
    // (the waterfall's next network, or the shown ad's failure), and one that went past a
    // bound is refused at its next request in this launch, as is the network's next HTML for
    // the unit, whatever it holds (ZADEndedCreatives).
    void webViewPageDidEnd(UIWebView& webView, UIWebViewPageEnd reason) override;

    // A request is a passback when its scheme is "passback" or it leads to the passback URL
    // (host in any case, path with or without one trailing "/").
    bool isPassbackRequest(const NSURLRequest& request) const;
    static std::shared_ptr<NSError> errorWithCodeText(long code, const std::string& text);

    const std::shared_ptr<UIWebView>& webView() const { return webView_; }
    const std::shared_ptr<NSURL>& passbackURL() const { return passbackURL_; }
    uint64_t checkRenderingCount() const { return checkRenderingCount_; }
    bool isCheckingRendering() const { return checkRenderingTimer_.lock() != nullptr; }

private:
    explicit ZADMAdapterHTML(std::weak_ptr<ZADMAdNetworkConnector> connector)
        : connector_(std::move(connector)) {}

    void fail(long code, const std::string& text);
    void clearWebView();
    // The unit and network the HTML comes from, as the ended creatives know them.
    std::string source() const;
    void startRenderingTimer();
    void stopRenderingTimer();
    // One check at once, while checks run.
    void checkRenderingNow();

    std::weak_ptr<ZADMAdNetworkConnector> connector_;
    std::shared_ptr<NSURL> passbackURL_;
    // The HTML the web view shows.
    std::string html_;
    std::shared_ptr<UIWebView> webView_;
    // Where the web view waits to be painted while its check runs.
    std::shared_ptr<UIWindow> stage_;
    std::shared_ptr<ZADMWebViewRenderedChecker> webViewRenderedChecker_;
    std::weak_ptr<NSTimer> checkRenderingTimer_;
    uint64_t checkRenderingCount_ = 0;
    // Whether the current page has finished loading.
    bool pageLoaded_ = false;
};
