// A view showing a web page, on a browser engine (WebKitEngine unless a test gives
// another): loads HTML or requests, asks its delegate before every navigation of the page
// and its frames, reports how loads go, runs scripts, and draws the page's pixels like any
// view's content.
//
// What it keeps of the platform's behaviour, and what it leaves out:
// - A navigation the delegate refuses never loads; its own loads (loadRequest, reload,
//   going back) ask the delegate too. Links that open a new window load in this view.
// - A stopped or replaced load fails with NSURLErrorCancelled (-999).
// - stringByEvaluatingJavaScriptFromString waits for the page's answer, letting GLib's
//   main context (where the engine answers, and where the run loop's tasks and timers
//   run) turn meanwhile, for at most scriptTimeLimit() seconds of real time: a page that
//   never answers costs that long and yields "". Asked from inside the delegate's
//   navigation decision, where the page cannot answer until the decision is made, it
//   yields "" at once. evaluateJavaScriptCompletionHandler never waits: it returns at
//   once and its handler hears the answer later (from inside a decision too).
// - The page is drawn from a picture the engine paints after each load and each change
//   of the page's content while the view is in a window (and when it joins one without a
//   current picture), which arrives a moment later; until the first arrives, only the
//   background shows. A view told to keep its picture outside a window (a page loaded
//   ahead of its showing) has it painted the same way there, so that it shows at once
//   when it joins one. The picture has the main screen's scale: on a 2x screen the page
//   is painted with four pixels a point, as crisp as the platform shows it, not enlarged
//   from one. The scroll view's content size is the page's document size; moving the
//   scroll view does not scroll the page.
// - A finger's tap (one finger that lands and lifts without travelling) is a click of the
//   page where it lifted: the element there gets mousedown, mouseup and click, as from a
//   mouse, so links follow and handlers run. Other gestures do nothing to the page.
// - A page whose process stops answering the engine (a script that never returns) for
//   kUnresponsivePageLimit seconds of the run loop's clock after the engine said so, and
//   whose answers that came back meanwhile (kept waiting by our own busy main thread) still
//   tell of nothing, has its process ended: the delegate hears that the page went
//   (ProcessEnded), then of a failure (NSURLErrorTimedOut), whether the load had finished or
//   not; the view shows no page until the next load, and the log tells of it once. Each new load is
//   watched afresh: a page is never ended for the silence of the one before it, and a load of
//   ours is watched only once it has committed a page (until then its process may be starting
//   on a loaded machine, or its server slow: whoever loads it bounds that stage). A page whose
//   process ended otherwise (it crashed, was ended for the memory it held, or a view sharing it
//   ended it) fails the same way, with NSURLErrorUnknown, and the view shows no page until the next
//   load.
// - Page scaling, data detectors and the media flags are kept but change nothing.
#pragma once

#include "platform/uikit/UIView.h"
#include "platform/webkit/UIWebViewDelegate.h"
#include "platform/webkit/WebViewEngine.h"
#include "platform/webkit/WebViewEngineClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class NSError;
class NSURL;
class NSURLRequest;
class UIImage;
class UIScrollView;

enum UIDataDetectorTypes : unsigned {
    UIDataDetectorTypeNone = 0,
    UIDataDetectorTypePhoneNumber = 1 << 0,
    UIDataDetectorTypeLink = 1 << 1,
    UIDataDetectorTypeAddress = 1 << 2,
    UIDataDetectorTypeCalendarEvent = 1 << 3,
    UIDataDetectorTypeAll = ~0u,
};

class UIWebView : public UIView, private WebViewEngineClient {
    NS_OBJECT(UIWebView)
public:
    // How long a synchronous script may take before it yields "", in seconds.
    static constexpr double kDefaultScriptTimeLimit = 10;
    // How long a page's process may go on not answering once the engine has found it so
    // (the engine waits a few seconds of its own before it says), in seconds. A page has
    // no business holding its script that long: a slow one (a long layout on a loaded
    // machine) gets a little more than it already had, while one spinning in a loop costs
    // a core for about as long as the engine's own wait, and no ad slot waits on it longer.
    static constexpr double kUnresponsivePageLimit = 5;

    ~UIWebView() override;
    // When the engine cannot start (no display can be had), the view still exists: every
    // load then fails with the reason and scripts yield "".
    static std::shared_ptr<UIWebView> initWithFrame(const CGRect& frame);
    // A web view whose page runs in the web process shared by every web view made with the
    // same name (see WebViewEngine::Factory); an empty name is initWithFrame's own process.
    static std::shared_ptr<UIWebView> initWithFrameSharedWebProcess(const CGRect& frame,
                                                                    const std::string& name);
    static std::shared_ptr<UIWebView> alloc() { return initWithFrame(CGRectZero); }

    std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIWebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // A null base URL loads the page as "about:blank".
    void loadHTMLStringBaseURL(const std::string& html, const std::shared_ptr<NSURL>& baseURL);
    // A null request, or one without a URL, is ignored. The URL and header fields are sent.
    void loadRequest(const std::shared_ptr<NSURLRequest>& request);
    // The page's request: the one last loaded, then where its navigations led.
    std::shared_ptr<NSURLRequest> request() const { return request_; }
    // The HTTP status of the last loaded page's own answer; 0 for a page that came with none
    // (HTML given to the view) and before the first load ends.
    long pageStatusCode() const { return pageStatusCode_; }
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;

    // The script's result as text (see the header's note on waiting).
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    // The script's result as text, or the error that kept it from one (a script that
    // threw, a view with no engine, a view let go of before the answer).
    using JavaScriptCompletionHandler =
        std::function<void(const std::string& result, const std::shared_ptr<NSError>& error)>;
    // Runs the script and returns at once; the handler (which may be null) runs later on
    // the main thread, exactly once, even when the view has gone by then.
    void evaluateJavaScriptCompletionHandler(const std::string& script,
                                             JavaScriptCompletionHandler completionHandler);
    // Process-wide; tests shorten it.
    static double scriptTimeLimit() { return scriptTimeLimit_; }
    static void setScriptTimeLimit(double seconds) { scriptTimeLimit_ = seconds; }

    std::shared_ptr<UIScrollView> scrollView() const { return scrollView_; }

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }
    unsigned dataDetectorTypes() const { return dataDetectorTypes_; }
    void setDataDetectorTypes(unsigned types) { dataDetectorTypes_ = types; }
    bool allowsInlineMediaPlayback() const { return allowsInlineMediaPlayback_; }
    void setAllowsInlineMediaPlayback(bool allows) { allowsInlineMediaPlayback_ = allows; }
    bool mediaPlaybackRequiresUserAction() const { return mediaPlaybackRequiresUserAction_; }
    void setMediaPlaybackRequiresUserAction(bool required) {
        mediaPlaybackRequiresUserAction_ = required;
    }
    bool mediaPlaybackAllowsAirPlay() const { return mediaPlaybackAllowsAirPlay_; }
    void setMediaPlaybackAllowsAirPlay(bool allows) { mediaPlaybackAllowsAirPlay_ = allows; }

    // Whether the page was ended for not answering (see the header's note), until the next
    // load starts.
    bool pageStoppedAnswering() const { return pageStoppedAnswering_; }

    // The last picture of the page, or null before the first.
    std::shared_ptr<UIImage> pageSnapshot() const { return snapshot_; }
    // Whether there is a picture and the page has not changed since it was painted (a
    // load, a new layout, a new size).
    bool pageSnapshotIsCurrent() const { return snapshot_ && snapshotCurrent_; }
    // Whether the page is painted while the view is in no window (see the header's note);
    // off by default, since painting a page costs the engine more than loading it.
    bool keepsPictureOutsideWindow() const { return keepsPictureOutsideWindow_; }
    void setKeepsPictureOutsideWindow(bool keeps);

    void setBounds(const CGRect& bounds) override;
    void drawRect(const CGRect& rect) override;

    // What makes the engine of each new web view; nullptr restores the real engine's.
    static void setEngineFactory(WebViewEngine::Factory factory);
    // The real engine's factory and the default script time limit again (between tests).
    static void resetForTesting();

protected:
    UIWebView();

    void didMoveToWindow() override;
    void touchesBeganWithEvent(const UITouchSet& touches, const UIEvent* event) override;
    void touchesMovedWithEvent(const UITouchSet& touches, const UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, const UIEvent* event) override;
    void touchesCancelledWithEvent(const UITouchSet& touches, const UIEvent* event) override;

private:
    bool engineShouldStartNavigation(const std::shared_ptr<NSURLRequest>& request,
                                     UIWebViewNavigationType type) override;
    void engineDidStartLoad(const std::string& url) override;
    void engineDidFinishLoad(const std::string& url, long statusCode) override;
    void engineDidFailLoad(const std::shared_ptr<NSError>& error) override;
    void engineContentDidChange(const CGSize& contentSize) override;
    void engineResponsivenessDidChange(bool responsive) override;
    void enginePageDidEnd(UIWebViewPageEnd reason) override;

    // Ends the page that stopped answering (see the header's note).
    void endUnresponsivePage();
    // Its last picture is of a page that is no more: nothing is drawn until the next.
    void forgetPicture();
    void cancelUnresponsivePageTimer();

    // The engine's, or false (and the failure reported) when there is none.
    bool hasEngine();
    void setRequestURL(const std::string& url);
    // Asks the engine for a new picture of the page, one at a time: a change while one is
    // being painted asks again when it arrives.
    void refreshSnapshot();
    // The page changed since its last picture: it is painted anew where it may be.
    void pageDidChange();
    // The last picture no longer shows the page as it is.
    void pictureOutdated();

    static WebViewEngine::Factory& engineFactory();
    static inline double scriptTimeLimit_ = kDefaultScriptTimeLimit;

    std::unique_ptr<WebViewEngine> engine_;
    // Why there is no engine.
    std::shared_ptr<NSError> engineError_;
    std::weak_ptr<UIWebViewDelegate> delegate_;
    std::shared_ptr<NSURLRequest> request_;
    long pageStatusCode_ = 0;
    std::shared_ptr<UIScrollView> scrollView_;
    // How many of the delegate's navigation decisions are under way.
    int navigationDecisions_ = 0;
    // The run loop's timer that ends a page that stopped answering, while one runs.
    std::optional<uint64_t> unresponsivePageTimer_;
    // Counts the watches of silence the view called off (the page answered, or a new load
    // came): an ending the run loop's timer asked for goes ahead only if none came since.
    uint64_t silenceWatch_ = 0;
    bool pageStoppedAnswering_ = false;
    std::shared_ptr<UIImage> snapshot_;
    // Where the finger of a possible tap landed, in this view's coordinates; none while
    // no tap is under way (none began, more than one finger, or it travelled).
    std::optional<CGPoint> tapStart_;
    bool snapshotRequested_ = false;
    bool snapshotStale_ = false;
    // Whether `snapshot_` shows the page as it is now, painted as opaque or not; how many
    // times the page has changed, so that a picture asked for before the last change is
    // known to be old when it comes.
    bool snapshotCurrent_ = false;
    uint64_t pageChanges_ = 0;
    bool snapshotOpaque_ = false;
    bool keepsPictureOutsideWindow_ = false;
    bool scalesPageToFit_ = false;
    unsigned dataDetectorTypes_ = UIDataDetectorTypeNone;
    bool allowsInlineMediaPlayback_ = false;
    bool mediaPlaybackRequiresUserAction_ = true;
    bool mediaPlaybackAllowsAirPlay_ = true;
};
