// The view every HTML ad of the engine lives in: it owns one web view, taken from a
// process-wide pool of blank web views when one is there, and stands between the page and
// the rest of the engine. Downwards it loads pages and talks to the page through script:
// "ROZU_ReceiveMessage" calls, the window's orientation, and engine events that wait in a
// queue while a page loads. Upwards it tells its delegate how loads go and when the
// page's content size changes, notes whether the user touched the ad, and opens the debug
// menu on a wiggle.
//
// What it keeps of the design, and where it differs:
// - Everything put into a script is JSON (zad_JSONStringLiteral, zad_JSONStringPretty):
//   the message name too, as a double-quoted literal, so that neither a page nor a
//   server can change what a call does. A user info JSON cannot say is not sent (logged).
// - Messages and scripts never wait for the page: a message is run on the main queue and
//   its answer ignored; a script run "asynchronously" is wrapped in the page's zero-delay
//   timer.
// - While a page loads (from a load until it finishes) engine events wait in its event
//   queue (ZADAdViewEventQueue). A failed load keeps them waiting; a new load drops them.
// - A URL the view registers for its page is kept only up to kMaximumKeptPageText bytes;
//   the log tells of longer ones throttled (a page may navigate without end).
// - The web view always fills the ad view (it follows the view's size); banners and
//   interstitials differ only in their flags.
// - Each creative's page has a web process of its own (a pooled web view keeps the one it
//   had); the engine's own pages share one (initEnginePageWithFrame).
// - The native video player (the page's "video" messages) lives in its video host
//   (ZADAdViewVideoHost), under the web view; it goes with the view, and with its page
//   when another loads.
// - Left out: the platform's spare
//   scroll view that only took scroll-to-top away from the page (no scroll-to-top here),
//   and waiting in the engine's placeholder window while unplaced: a page here loads and
//   runs its scripts outside any window, and that window would only have hidden pages
//   painted, keep every view it holds alive until taken out, and make an unplaced ad
//   count as in a window for its visibility and position.
#pragma once

#include "ads/core/ZADSlotAdView.h"
#include "ads/render/adview/ZADAdViewEventQueue.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/ThrottledLog.h"
#include "platform/uikit/UIGestureRecognizerDelegate.h"
#include "platform/uikit/UIView.h"
#include "platform/webkit/UIWebViewDelegate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class NSObject;
class NSURL;
class NSURLRequest;
class UIScrollView;
class UIViewController;
class UIWebView;
class ZADAdViewActiveViewReporter;
class ZADAdViewVideoHost;
class ZADAdViewDelegate;
class ZADAdViewState;
class ZADSlotAdViewEvents;
class ZADAdViewTouchGestureRecognizer;
class ZADRewardBasedVideoAdZMSGHandlerDelegate;
class ZADDebugOptionsMenuSheet;
class ZADVideoController;
class ZADWebViewCacheSet;
class ZADWiggleGestureRecognizer;

class ZADAdView : public UIView,
                  public ZADSlotAdView,
                  private UIWebViewDelegate,
                  private UIGestureRecognizerDelegate {
    NS_OBJECT(ZADAdView)
public:
    // The longest page URL the view keeps, in bytes (as long as an event's call may be).
    static constexpr size_t kMaximumKeptPageText = ZADAdViewEventQueue::kMaximumKeptEventText;
    // The pool's capacity is this setting when it lies in 0...kMaximumWebViewCacheCapacity.
    static constexpr const char* kWebViewCacheMaxCapacityKey =
        "/zivido/ads/web_view_cache_max_capacity";
    static constexpr int64_t kMaximumWebViewCacheCapacity = 9;
    // How often at most the log tells of page addresses not kept, in seconds.
    static constexpr double kLongAddressLogPeriod = 10;

    static std::shared_ptr<ZADAdView> initWithFrame(const CGRect& frame);
    // The web process the engine's own pages (the core page and the pages lent for
    // active-view work) share: one process between them instead of one each, and never a
    // creative's, so that ending a runaway creative's process ends only that ad.
    static constexpr const char* kEnginePagesWebProcess = "ad engine pages";
    // An ad view for one of the engine's own pages: its web view runs in the engine pages'
    // process, and never comes from, or goes back to, the pool of creatives' web views.
    static std::shared_ptr<ZADAdView> initEnginePageWithFrame(const CGRect& frame);
    // Gives its web view back to the pool, blank (a creative's).
    ~ZADAdView() override;

    // The pool of blank web views, made on first use with the capacity the settings give.
    static std::shared_ptr<ZADWebViewCacheSet> webViewCache();
    // A pooled web view, taken out of the pool; null when there is none.
    static std::shared_ptr<UIWebView> cachedWebView();
    static void cacheWebView(const std::shared_ptr<UIWebView>& webView);
    // The text of a call of the page's ROZU_ReceiveMessage: the name and, when given, the
    // user info, both as JSON; the JSON writer's error when the user info holds what JSON
    // cannot say.
    static ErrorOr<std::string>
    JSCommandForNotificationNameUserInfo(const std::string& name,
                                         const std::optional<PlistValue::Dictionary>& userInfo);
    // The script executeJavaScriptAsynchronouslyFromString hands the page.
    static std::string JSCommandForAsynchronousScript(const std::string& script);
    // No pool and no User-Agent captured yet (between tests).
    static void resetForTesting();

    // The web view's look and media flags as every ad view starts; the view and its web
    // view are both not opaque, so a page without a background of its own shows what lies
    // behind the ad.
    void reset();
    // Inline: hidden until its ad shows, no bouncing, no page scaling, and media that
    // waits for the user when "/zivido/ads/banner_prevent_autoplay" is true.
    void configureAsBannerAdView();
    void configureAsInterstitialAdView();
    bool useAutoLayoutForResizingAdView() const { return useAutoLayoutForResizingAdView_; }
    void addGestureRecognizers();

    // Loading. A load drops the waiting events and holds new ones until it finishes, and
    // ends the last page's video. loadHTMLStringBaseURL clears the
    // backgrounds (the web view's and the view's layer's), and registers the base URL for this view
    // (setURLForView), before it loads.
    void loadHTMLStringBaseURL(const std::string& html,
                               const std::shared_ptr<NSURL>& baseURL) override;
    void loadRequest(const std::shared_ptr<NSURLRequest>& request);
    // The page address registered for `view` in the process's ad-URL stash, through which
    // the script interceptor finds the ad view of a page's request; the address registered
    // before is taken out first. An address longer than kMaximumKeptPageText is not kept.
    void setURLForView(const std::shared_ptr<NSURL>& URL, const std::shared_ptr<UIView>& view);
    const std::shared_ptr<NSURL>& URL() const { return URL_; }
    void goBack();
    void goForward();
    void stopLoading() override;
    void reload();

    // Forwarded to the web view.
    std::shared_ptr<UIScrollView> scrollView() const;
    unsigned dataDetectorTypes() const;
    void setDataDetectorTypes(unsigned types);
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;
    std::shared_ptr<NSURLRequest> request() const;
    // The page's document size.
    CGSize contentSize() const;
    std::shared_ptr<UIWebView> webView() const { return webView_; }

    // The colour behind the page is the web view's: the view's own stays clear.
    void setBackgroundColor(std::shared_ptr<UIColor> color) override;

    // Runs the script now and answers the page's result as text (the web view's wait and
    // its time limit apply).
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    // Runs the script after a zero-delay timer of the page; returns at once, without
    // waiting for the page, and the result is ignored.
    void executeJavaScriptAsynchronouslyFromString(const std::string& script) override;
    // A message to the page, sent on the main queue; null user info sends the name alone.
    void postJSNotificationUserInfo(const std::string& name,
                                    const std::optional<PlistValue::Dictionary>& userInfo) override;
    // An engine event: a message whose parameters start with the engine's "version" and
    // the device's "device", which the given ones may override; it waits while a page
    // loads.
    void
    dispatchSDKEventParameters(const std::string& name,
                               const std::optional<PlistValue::Dictionary>& parameters) override;
    const ZADAdViewEventQueue& eventQueue() const { return eventQueue_; }

    // Tells the page its window's orientation (interface orientations 1 to 4; others and
    // the one last told are ignored), with an "orientationchange" event, or without one.
    void forceRotateHTMLToOrientation(int64_t orientation);
    void didRotateToOrientation(int64_t orientation);
    // The interface orientation last told to the page; 0 before the first.
    int64_t orientation() const { return orientation_; }

    // The placement object goes to the delegate as it is.
    void didMoveToPlacement(const std::shared_ptr<NSObject>& placement) override;

    // Before a full-screen presentation moves the view, and after it: the first saved
    // place is kept until restored.
    void saveState();
    void restoreState();
    const std::shared_ptr<ZADAdViewState>& savedState() const { return savedState_; }

    std::shared_ptr<ZADAdViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADAdViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void clearDelegate() override { delegate_.reset(); }
    void setWebViewDelegate(const std::shared_ptr<ZADSlotWebViewDelegate>& delegate) override;
    std::shared_ptr<UIView> view() override { return self<UIView>(); }
    // Who hears of the page's rewarded-video messages (held weakly).
    std::shared_ptr<ZADRewardBasedVideoAdZMSGHandlerDelegate>
    rewardBasedVideoAdZMSGHandlerDelegate() const {
        return rewardBasedVideoAdZMSGHandlerDelegate_.lock();
    }
    void setRewardBasedVideoAdZMSGHandlerDelegate(
        std::weak_ptr<ZADRewardBasedVideoAdZMSGHandlerDelegate> delegate) {
        rewardBasedVideoAdZMSGHandlerDelegate_ = std::move(delegate);
    }
    // Whether the page has heard that its ad is on screen for its viewer (a full-screen
    // ad, from when it tells the page so until it goes): the page's messages are judged by
    // it as it was when they arrived, for the page may have sent them long before they are
    // handled. On screen counts from when the page has run the events sent it before
    // (those waiting for its load too), so that a message it sent before hearing them is
    // not taken for one sent after; off screen counts at once.
    bool isOnScreen() const { return onScreen_; }
    void setOnScreen(bool onScreen);
    std::shared_ptr<UIViewController> viewController() const { return viewController_.lock(); }
    // Kinds of ad view may accept only their own kind of controller.
    virtual void setViewController(std::weak_ptr<UIViewController> viewController) {
        viewController_ = std::move(viewController);
    }
    // Whether the user has touched the ad since it was last reset (clicks from touches
    // against automatic ones).
    bool isTouched() const { return touched_; }
    void setTouched(bool touched) override;
    // The user's touches of all ad views are numbered as they come, from 1, so that whether
    // a touch came after a moment holds across the ad's screens: the number of this view's
    // latest touch (0 before any), and the number of the latest touch of any.
    unsigned long lastTouch() const { return lastTouch_; }
    static unsigned long latestTouchOfAnyAdView();
    bool showDebug() const { return showDebug_; }
    void setShowDebug(bool showDebug) { showDebug_ = showDebug; }
    const std::optional<std::string>& adDebugDialogString() const { return adDebugDialogString_; }
    void setAdDebugDialogString(std::optional<std::string> text) override {
        adDebugDialogString_ = std::move(text);
    }
    void setScrollEnabled(bool enabled) override;
    // Forced by the ad app screen showing the ad, when it is one.
    std::optional<std::string> forcedAdOrientation() const override;
    MRAIDScript MRAIDScriptForPage() const override;
    const std::shared_ptr<ZADAdViewActiveViewReporter>& activeViewReporter() const override {
        return activeViewReporter_;
    }
    const std::shared_ptr<ZADVideoController>& videoController() const { return videoController_; }
    const std::shared_ptr<ZADAdViewTouchGestureRecognizer>& touchGestureRecognizer() const {
        return touchGestureRecognizer_;
    }
    const std::shared_ptr<ZADWiggleGestureRecognizer>& debugGestureRecognizer() const {
        return debugGestureRecognizer_;
    }
    // The debug recogniser's action: the debug menu, when showDebug.
    void handleGesture();
    // The last debug menu shown; null before the first.
    const std::shared_ptr<ZADDebugOptionsMenuSheet>& debugOptionsMenuSheet() const {
        return debugOptionsMenuSheet_;
    }

    void setBounds(const CGRect& bounds) override;
    // Places the video's layer in the frame the page last gave.
    void layoutSubviews() override;
    // The slot whose ad view this is hears it: its creative may wait for a place.
    void didMoveToWindow() override;
    // The slot whose ad view this is; null for a page no slot shows as its ad (the second
    // page of a two-part expand).
    std::shared_ptr<ZADSlotAdViewEvents> slot() const;

    // The page's native video player.
    const std::shared_ptr<ZADAdViewVideoHost>& videoHost() const { return videoHost_; }
    // Pauses the video, if there is one (the ad goes full screen or out of sight).
    void pauseVideo() override;
    void resumeVideo() override;

protected:
    ZADAdView() = default;
    // What every factory of an ad view, or of a kind of it, runs on the new view.
    void setUp(const CGRect& frame);

private:
    // Runs a script in the page from the main queue, while this view lives; the answer is
    // ignored.
    void runOnMainQueue(std::string script);
    // Marks the view on screen once the page has run what it was sent until now.
    void markOnScreenOnceThePageHasHeard();
    // The page's video and the video controller's video content belong to one page, and
    // so do the waiting events: a new page starts without them.
    void startNewPage();
    void setHTMLWindowOrientationShouldDispatchOrientationChangeEvent(int64_t orientation,
                                                                      bool dispatchEvent);
    void webViewContentSizeDidChange(const CGSize& size);

    bool webViewShouldStartLoadWithRequestNavigationType(
        UIWebView& webView, const std::shared_ptr<NSURLRequest>& request,
        UIWebViewNavigationType navigationType) override;
    void webViewDidStartLoad(UIWebView& webView) override;
    void webViewDidFinishLoad(UIWebView& webView) override;
    void webViewDidFailLoadWithError(UIWebView& webView,
                                     const std::shared_ptr<NSError>& error) override;
    void webViewPageDidEnd(UIWebView& webView, UIWebViewPageEnd reason) override;

    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        UIGestureRecognizer& recognizer, UIGestureRecognizer& other) override;
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer,
                                             UITouch& touch) override;

    std::shared_ptr<UIWebView> webView_;
    // One of the engine's own pages (initEnginePageWithFrame), not a creative.
    bool enginePage_ = false;
    std::shared_ptr<NSURL> URL_;
    std::shared_ptr<ZADAdViewState> savedState_;
    ZADAdViewEventQueue eventQueue_;
    std::shared_ptr<ZADAdViewTouchGestureRecognizer> touchGestureRecognizer_;
    std::shared_ptr<ZADWiggleGestureRecognizer> debugGestureRecognizer_;
    bool useAutoLayoutForResizingAdView_ = false;
    std::shared_ptr<ZADDebugOptionsMenuSheet> debugOptionsMenuSheet_;
    bool touched_ = false;
    bool onScreen_ = false;
    bool wantsOnScreen_ = false;
    unsigned long lastTouch_ = 0;
    bool showDebug_ = false;
    std::weak_ptr<UIViewController> viewController_;
    std::optional<std::string> adDebugDialogString_;
    int64_t orientation_ = 0;
    std::shared_ptr<ZADAdViewActiveViewReporter> activeViewReporter_;
    std::weak_ptr<ZADAdViewDelegate> delegate_;
    std::weak_ptr<ZADRewardBasedVideoAdZMSGHandlerDelegate> rewardBasedVideoAdZMSGHandlerDelegate_;
    std::shared_ptr<ZADVideoController> videoController_;
    std::shared_ptr<ZADAdViewVideoHost> videoHost_;
    ThrottledLog longAddressLog_{"ZADAdView: page addresses not kept", kLongAddressLogPeriod};
};
