/*
 * Wraps a web view as a slot's ad view: the web view comes from a process-wide pool or is made
 * new, and goes back to the pool when the view is destroyed, except for engine pages, which never
 * use the pool. The web view's callbacks are forwarded to the weakly held ad view delegate, and
 * the view is kept alive for the length of each call. SDK events are held in a queue while a page
 * loads and are sent as scripts once it finishes; all scripts go out through the main queue. The
 * view also numbers touches across all ad views, sets window.orientation in the page, saves and
 * restores its placement, and hosts native video.
 */
#include "ads/render/adview/ZADAdView.h"

#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/core/ZADAdURLStash.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/ZADOrientationFunctions.h"
#include "ads/render/ZADRenderResetStage.h"
#include "ads/render/adview/ZADAdViewDelegate.h"
#include "ads/render/adview/ZADAdViewState.h"
#include "ads/render/adview/ZADAdViewTouchGestureRecognizer.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "ads/render/adview/ZADBannerAdViewDelegate.h"
#include "ads/render/adview/ZADWebViewCacheSet.h"
#include "ads/render/debug/ZADDebugOptionsMenuSheet.h"
#include "ads/render/debug/ZADWiggleGestureRecognizer.h"
#include "ads/render/public/ZADVideoController.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "ads/signals/ZADAdViewActiveViewReporter.h"
#include "ads/signals/ZADDevice.h"
#include "platform/base/Check.h"
#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/WeakAction.h"
#include "platform/webkit/UIWebView.h"

#include <atomic>

namespace {

constexpr const char* kBannerPreventAutoplayKey = "/zivido/ads/banner_prevent_autoplay";
// When this setting is true, cancelled loads also reach the delegate as failures.
constexpr const char* kUseCancelledURLErrorKey = "/zivido/ads/use_cancelled_url_error";

// As long as the process: an ad view that goes while the process exits still hands its
// web view back.
ResettableSingleton<ZADWebViewCacheSet>& webViewPool() {
    // The pool is allocated on the heap and never deleted, so no static destructor runs for it at
    // exit.
    static auto& pool = *new ResettableSingleton<ZADWebViewCacheSet>;
    return pool;
}

// Set once the first User-Agent has been taken for the engine's own requests.
std::atomic<bool> userAgentCaptured{false};

// The number of the latest touch of any ad view (main thread). Never reset: a mark taken
// before must stay behind every later touch.
unsigned long latestTouch = 0;

// The pool's capacity: the setting when it is a number from 0 to the maximum, else 0 (no
// pooling).
size_t webViewCacheCapacity() {
    auto setting = NSUserDefaults::standardUserDefaults()->objectForKey(
        ZADAdView::kWebViewCacheMaxCapacityKey);
    if (setting.isNull()) {
        return 0;
    }
    // For example, -1 gives 0, and a value above kMaximumWebViewCacheCapacity also gives 0: it is
    // not clamped to the maximum.
    const int64_t capacity = setting.integerValue();
    if (capacity < 0 || capacity > ZADAdView::kMaximumWebViewCacheCapacity) {
        return 0;
    }
    return static_cast<size_t>(capacity);
}

// Interface orientations 1 to 4 as the page's window.orientation says them, in degrees.
std::optional<int64_t> degreesForInterfaceOrientation(int64_t orientation) {
    switch (orientation) {
    case 1:
        return 0;
    case 2:
        return 180;
    case 3:
        return 90;
    case 4:
        return -90;
    // Any other value, such as 0 or 5, gives no degrees, and the page's orientation is then left
    // unchanged.
    default:
        return std::nullopt;
    }
}

} // namespace

// Making, the pool and end of life.

std::shared_ptr<ZADAdView> ZADAdView::initWithFrame(const CGRect& frame) {
    auto view = make<ZADAdView>();
    view->setUp(frame);
    return view;
}

std::shared_ptr<ZADAdView> ZADAdView::initEnginePageWithFrame(const CGRect& frame) {
    auto view = make<ZADAdView>();
    // This must be set before setUp, because it decides both whether a pooled web view may be used
    // and which web process the page runs in.
    view->enginePage_ = true;
    view->setUp(frame);
    return view;
}

void ZADAdView::setUp(const CGRect& frame) {
    setFrame(frame);
    addGestureRecognizers();
    activeViewReporter_ = ZADAdViewActiveViewReporter::init();
    showDebug_ = true;
    // The web view fills the view from its own origin, whatever the view's position in its
    // superview.
    const CGRect webViewFrame = CGRectMake(0, 0, frame.size.width, frame.size.height);
    // Engine pages never take a web view from the pool, and the destructor never puts theirs back.
    webView_ = enginePage_ ? nullptr : cachedWebView();
    if (webView_) {
        webView_->setFrame(webViewFrame);
    } else {
        webView_ = UIWebView::initWithFrameSharedWebProcess(
            webViewFrame, enginePage_ ? kEnginePagesWebProcess : "");
    }
    // The web view's delegate is this view's private side, sharing its ownership.
    webView_->setDelegate(std::shared_ptr<UIWebViewDelegate>(
        self<ZADAdView>(), static_cast<UIWebViewDelegate*>(this)));
    webView_->scrollView()->setBounces(true);
    addSubview(webView_);
    // The queue starts suspended, so events dispatched before the first page has finished loading
    // are held until webViewDidFinishLoad resumes it.
    eventQueue_.cancelAndSuspend();
    // Applies the default settings, which also overwrite whatever a previous ad view set on a
    // pooled web view.
    reset();
    // The observer holds the view only weakly, because the web view can outlive this view in the
    // pool; the destructor also clears the observer.
    webView_->scrollView()->setContentSizeObserver(
        [weak = weakSelf<ZADAdView>()](const CGSize& size) {
            if (auto view = weak.lock()) {
                view->webViewContentSizeDidChange(size);
            }
        });
    videoController_ = ZADVideoController::initWithAdView(self<ZADAdView>());
    // These are made last, once the web view exists; layoutSubviews skips the host until it has
    // been made.
    videoHost_ = ZADAdViewVideoHost::initWithAdView(weakSelf<ZADAdView>());
}

ZADAdView::~ZADAdView() {
    // Removes the stash entry that setURLForView added, so the entry does not outlive the view.
    if (URL_) {
        ZADAdURLStash::remove(URL_);
    }
    if (webView_) {
        // The web view is detached from this view before it goes back to the pool, so callbacks
        // for a later owner never reach this view as it is being destroyed.
        webView_->setDelegate({});
        webView_->scrollView()->setContentSizeObserver(nullptr);
        if (!enginePage_) {
            cacheWebView(webView_);
        }
    }
}

std::shared_ptr<ZADWebViewCacheSet> ZADAdView::webViewCache() {
    // The factory runs only when the singleton holds no pool, so the capacity setting is read
    // then; after resetForTesting, the next call makes a new pool.
    return webViewPool().instance(
        [] { return ZADWebViewCacheSet::initWithMaxCapacity(webViewCacheCapacity()); });
}

std::shared_ptr<UIWebView> ZADAdView::cachedWebView() {
    // An empty pool gives null, and setUp then makes a fresh web view.
    return std::dynamic_pointer_cast<UIWebView>(webViewCache()->anyObject());
}

void ZADAdView::cacheWebView(const std::shared_ptr<UIWebView>& webView) {
    webViewCache()->addObject(webView);
}

void ZADAdView::resetForTesting() {
    webViewPool().reset();
    // Also lets the next request that carries a User-Agent set the device's string again.
    userAgentCaptured = false;
}

namespace {
const ProcessResets::Registration kZADAdViewReset(kZADRenderResetStage,
                                                  &ZADAdView::resetForTesting);
} // namespace

// Configuration.

void ZADAdView::reset() {
    DCHECK_ON_MAIN_THREAD();
    webView_->setClipsToBounds(true);
    webView_->setScalesPageToFit(true);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setOpaque(false);
    // The engine paints an opaque web view's page on white: only a clear web view lets
    // what lies behind the ad show through where the page has no background of its own.
    webView_->setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    webView_->setDataDetectorTypes(UIDataDetectorTypeNone);
    webView_->setAllowsInlineMediaPlayback(true);
    // Media may start without a tap; configureAsBannerAdView turns this requirement back on for
    // banners when its setting is true.
    webView_->setMediaPlaybackRequiresUserAction(false);
    webView_->setMediaPlaybackAllowsAirPlay(true);
    webView_->scrollView()->setScrollEnabled(true);
}

void ZADAdView::setScrollEnabled(bool enabled) {
    DCHECK_ON_MAIN_THREAD();
    webView_->scrollView()->setScrollEnabled(enabled);
}

std::optional<std::string> ZADAdView::forcedAdOrientation() const {
    // Only an ad view shown in a ZADAdAppViewController has a forced orientation; anywhere else
    // there is none.
    const auto screen = std::dynamic_pointer_cast<ZADAdAppViewController>(viewController());
    return screen ? ZADOrientationCodeFromInterfaceOrientation(screen->forcedAdOrientation())
                  : std::nullopt;
}

ZADSlotAdView::MRAIDScript ZADAdView::MRAIDScriptForPage() const {
    const auto delegate = std::dynamic_pointer_cast<ZADBannerAdViewDelegate>(delegate_.lock());
    // With no banner delegate, the page gets the expanded banner script; with a banner delegate
    // whose slot is gone or is not interstitial, it gets the Banner script.
    if (!delegate) {
        return MRAIDScript::ExpandedBanner;
    }
    const auto slot = delegate->slot();
    return slot && slot->isInterstitial() ? MRAIDScript::Interstitial : MRAIDScript::Banner;
}

void ZADAdView::configureAsBannerAdView() {
    DCHECK_ON_MAIN_THREAD();
    webView_->setFrame(CGRectMake(0, 0, bounds().size.width, bounds().size.height));
    useAutoLayoutForResizingAdView_ = true;
    webView_->scrollView()->setBounces(false);
    webView_->setScalesPageToFit(false);
    // Only a setting that is there and true holds media back.
    webView_->setMediaPlaybackRequiresUserAction(
        NSUserDefaults::standardUserDefaults()->boolForKey(kBannerPreventAutoplayKey));
    setHidden(true);
}

void ZADAdView::configureAsInterstitialAdView() {
    DCHECK_ON_MAIN_THREAD();
    useAutoLayoutForResizingAdView_ = false;
    webView_->scrollView()->setBounces(false);
    webView_->setScalesPageToFit(false);
    // An interstitial's page loads before it is shown (a pooled one long before): its
    // picture is painted meanwhile, so that the showing waits for no first paint.
    webView_->setKeepsPictureOutsideWindow(true);
}

void ZADAdView::setBounds(const CGRect& bounds) {
    UIView::setBounds(bounds);
    // Before the web view exists (the first frame) there is nothing to follow.
    if (webView_) {
        webView_->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height));
    }
}

void ZADAdView::setBackgroundColor(std::shared_ptr<UIColor> color) {
    // The override colours only the web view, so the ad view itself never takes a colour, and a
    // call made before setUp has created the web view is dropped.
    if (webView_) {
        webView_->setBackgroundColor(std::move(color));
    }
}

// Gestures.

void ZADAdView::addGestureRecognizers() {
    // A second call, once both recognisers exist, does nothing, so recognisers are never added
    // twice.
    if (touchGestureRecognizer_ && debugGestureRecognizer_) {
        return;
    }
    // The recognisers' delegate is this view's private side, sharing its ownership.
    std::shared_ptr<UIGestureRecognizerDelegate> delegate(
        self<ZADAdView>(), static_cast<UIGestureRecognizerDelegate*>(this));
    debugGestureRecognizer_ = ZADWiggleGestureRecognizer::initWithGestureAxis(0);
    debugGestureRecognizer_->setDelegate(delegate);
    // The action holds the view weakly and opens the debug menu only when the wiggle reaches the
    // recognised state.
    debugGestureRecognizer_->addTargetAction(
        weakSelf<ZADAdView>(), [weak = weakSelf<ZADAdView>()](UIGestureRecognizer& recognizer) {
            auto view = weak.lock();
            if (view && recognizer.state() == UIGestureRecognizerState::Recognized) {
                view->handleGesture();
            }
        });
    addGestureRecognizer(debugGestureRecognizer_);
    // The touch recogniser has no action of its own; it matters only through
    // gestureRecognizerShouldReceiveTouch, which marks the view as touched.
    touchGestureRecognizer_ = ZADAdViewTouchGestureRecognizer::init();
    touchGestureRecognizer_->setDelegate(delegate);
    addGestureRecognizer(touchGestureRecognizer_);
}

void ZADAdView::handleGesture() {
    if (!showDebug_) {
        return;
    }
    // The sheet is kept in a member, so it lives while it is shown; a new wiggle replaces it.
    debugOptionsMenuSheet_ = ZADDebugOptionsMenuSheet::init();
    debugOptionsMenuSheet_->showWithAdDebugDialogStringRootViewController(adDebugDialogString_,
                                                                          viewController());
}

bool ZADAdView::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    UIGestureRecognizer& recognizer, UIGestureRecognizer& other) {
    // Two debug menus must never open for one wiggle.
    return !(&recognizer == debugGestureRecognizer_.get() &&
             dynamic_cast<ZADWiggleGestureRecognizer*>(&other));
}

void ZADAdView::setTouched(bool touched) {
    touched_ = touched;
    if (touched) {
        // Each touch takes the next global number, so a view whose lastTouch_ equals
        // latestTouchOfAnyAdView had the latest touch. For example, if view A is touched (1) and
        // then view B (2), only B matches 2. Setting the view untouched leaves its number as it
        // was.
        lastTouch_ = ++latestTouch;
    }
}

unsigned long ZADAdView::latestTouchOfAnyAdView() {
    return latestTouch;
}

bool ZADAdView::gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch&) {
    if (&recognizer == touchGestureRecognizer_.get()) {
        setTouched(true);
    }
    // Every touch is let through; the hook exists only so the touch recogniser can mark the view
    // touched.
    return true;
}

// Loading.

void ZADAdView::loadHTMLStringBaseURL(const std::string& html,
                                      const std::shared_ptr<NSURL>& baseURL) {
    DCHECK_ON_MAIN_THREAD();
    // Nothing of the ad before, behind the page or on the view's own layer, stays behind
    // the new one.
    setBackgroundColor(UIColor::clearColor());
    layer()->setBackgroundColor(std::nullopt);
    // Removes the old page's video and holds new events until this page has finished loading.
    startNewPage();
    // Only HTML loads record their base URL in the stash; loadRequest leaves the previous entry in
    // place.
    setURLForView(baseURL, self<ZADAdView>());
    webView_->loadHTMLStringBaseURL(html, baseURL);
}

void ZADAdView::loadRequest(const std::shared_ptr<NSURLRequest>& request) {
    DCHECK_ON_MAIN_THREAD();
    startNewPage();
    webView_->loadRequest(request);
}

void ZADAdView::startNewPage() {
    videoHost_->tearDownVideo();
    videoController_->setHasVideoContent(false);
    // Events queued for the old page are cancelled, so they are not delivered to the new page.
    eventQueue_.cancelAndSuspend();
}

void ZADAdView::setURLForView(const std::shared_ptr<NSURL>& URL,
                              const std::shared_ptr<UIView>& view) {
    DCHECK_ON_MAIN_THREAD();
    // The earlier entry is removed first, so an address too long to keep leaves the view with no
    // entry at all, not with the old one.
    if (URL_) {
        ZADAdURLStash::remove(URL_);
        URL_.reset();
    }
    if (URL && URL->absoluteString().size() > kMaximumKeptPageText) {
        longAddressLog_.write(NSString::stringWithFormat(
            "ZADAdView: a page address of %@ bytes is not kept", URL->absoluteString().size()));
        return;
    }
    URL_ = URL;
    ZADAdURLStash::addForView(URL, view);
}

void ZADAdView::goBack() {
    DCHECK_ON_MAIN_THREAD();
    webView_->goBack();
}

void ZADAdView::goForward() {
    DCHECK_ON_MAIN_THREAD();
    webView_->goForward();
}

void ZADAdView::setWebViewDelegate(const std::shared_ptr<ZADSlotWebViewDelegate>& delegate) {
    DCHECK_ON_MAIN_THREAD();
    // Every web delegate of a slot's ad view is one of this layer's ad view delegates.
    setDelegate(std::dynamic_pointer_cast<ZADAdViewDelegate>(delegate));
}

void ZADAdView::stopLoading() {
    DCHECK_ON_MAIN_THREAD();
    webView_->stopLoading();
}

void ZADAdView::reload() {
    DCHECK_ON_MAIN_THREAD();
    webView_->reload();
}

std::shared_ptr<UIScrollView> ZADAdView::scrollView() const {
    return webView_->scrollView();
}

unsigned ZADAdView::dataDetectorTypes() const {
    return webView_->dataDetectorTypes();
}

void ZADAdView::setDataDetectorTypes(unsigned types) {
    webView_->setDataDetectorTypes(types);
}

bool ZADAdView::canGoBack() const {
    return webView_->canGoBack();
}

bool ZADAdView::canGoForward() const {
    return webView_->canGoForward();
}

bool ZADAdView::isLoading() const {
    return webView_->isLoading();
}

std::shared_ptr<NSURLRequest> ZADAdView::request() const {
    return webView_->request();
}

CGSize ZADAdView::contentSize() const {
    return webView_->scrollView()->contentSize();
}

// The web view's callbacks.

bool ZADAdView::webViewShouldStartLoadWithRequestNavigationType(
    UIWebView&, const std::shared_ptr<NSURLRequest>& request,
    UIWebViewNavigationType navigationType) {
    DCHECK_ON_MAIN_THREAD();
    // The first request that carries a User-Agent gives the engine's own requests theirs.
    if (!userAgentCaptured && request) {
        if (auto header = request->valueForHTTPHeaderField("User-Agent");
            header && !header->empty()) {
            ZADDevice::sharedInstance()->setUserAgentString(*header);
            // This happens once per process, until resetForTesting; the headers of later requests
            // are ignored.
            userAgentCaptured = true;
        }
    }
    auto delegate = delegate_.lock();
    if (!delegate) {
        // With no delegate, every load is allowed.
        return true;
    }
    // The view is held for the length of the call, so a delegate that drops its last reference to
    // the view inside the callback cannot destroy it mid-call.
    auto keepAlive = self<ZADAdView>();
    return delegate->adViewShouldStartLoadWithRequestNavigationType(*this, request, navigationType);
}

void ZADAdView::webViewDidStartLoad(UIWebView&) {
    DCHECK_ON_MAIN_THREAD();
    if (auto delegate = delegate_.lock()) {
        auto keepAlive = self<ZADAdView>();
        delegate->adViewDidStartLoad(*this);
    }
}

void ZADAdView::webViewDidFinishLoad(UIWebView&) {
    DCHECK_ON_MAIN_THREAD();
    auto keepAlive = self<ZADAdView>();
    // Resuming returns the events held since the page started, and each one is sent in order
    // through the main queue after this callback returns.
    for (auto& script : eventQueue_.resume()) {
        runOnMainQueue(std::move(script));
    }
    if (wantsOnScreen_ && !onScreen_) {
        // A request to go on screen that arrived while the page was loading was deferred by
        // setOnScreen, and the round trip starts here.
        markOnScreenOnceThePageHasHeard();
    }
    if (auto delegate = delegate_.lock()) {
        delegate->adViewDidFinishLoad(*this);
    }
    // A page laid out while the view was another size learns its size again.
    const CGRect full = bounds();
    // Setting a height of 1 first makes the second setFrame a real change, even when the size has
    // not changed.
    webView_->setFrame(CGRectMake(0, 0, full.size.width, 1));
    webView_->setFrame(CGRectMake(0, 0, full.size.width, full.size.height));
}

void ZADAdView::webViewDidFailLoadWithError(UIWebView&, const std::shared_ptr<NSError>& error) {
    DCHECK_ON_MAIN_THREAD();
    // A load that was cancelled (stopped, or replaced by another) is no failure of the ad,
    // unless the settings say so.
    const bool cancelled =
        error && error->domain() == NSURLErrorDomain && error->code() == NSURLErrorCancelled;
    if (cancelled &&
        !NSUserDefaults::standardUserDefaults()->boolForKey(kUseCancelledURLErrorKey)) {
        return;
    }
    if (auto delegate = delegate_.lock()) {
        auto keepAlive = self<ZADAdView>();
        delegate->adViewDidFailLoadWithError(*this, error);
    }
}

void ZADAdView::webViewPageDidEnd(UIWebView&, UIWebViewPageEnd reason) {
    DCHECK_ON_MAIN_THREAD();
    if (auto delegate = delegate_.lock()) {
        auto keepAlive = self<ZADAdView>();
        delegate->adViewPageDidEnd(*this, reason);
    }
}

void ZADAdView::webViewContentSizeDidChange(const CGSize& size) {
    DCHECK_ON_MAIN_THREAD();
    if (auto delegate = delegate_.lock()) {
        auto keepAlive = self<ZADAdView>();
        delegate->adViewContentSizeDidChange(*this, size);
    }
}

void ZADAdView::didMoveToPlacement(const std::shared_ptr<NSObject>& placement) {
    DCHECK_ON_MAIN_THREAD();
    if (auto delegate = delegate_.lock()) {
        auto keepAlive = self<ZADAdView>();
        delegate->adViewDidMoveToPlacement(*this, placement);
    }
}

// Scripts and messages.

std::string ZADAdView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    DCHECK_ON_MAIN_THREAD();
    return webView_->stringByEvaluatingJavaScriptFromString(script);
}

void ZADAdView::executeJavaScriptAsynchronouslyFromString(const std::string& script) {
    DCHECK_ON_MAIN_THREAD();
    // No completion is given, so the script's result and any error it raises are not looked at.
    webView_->evaluateJavaScriptCompletionHandler(JSCommandForAsynchronousScript(script), nullptr);
}

std::string ZADAdView::JSCommandForAsynchronousScript(const std::string& script) {
    // The page's timer returns at once; the script itself runs after the call that hands it
    // over, as one of the page's next tasks (with no delay asked: every command waited out
    // the delay). The line break keeps a command that ends in a line comment from swallowing
    // the wrapper's end.
    return "setTimeout(function(){" + script + "\n}, 0);";
}

ErrorOr<std::string> ZADAdView::JSCommandForNotificationNameUserInfo(
    const std::string& name, const std::optional<PlistValue::Dictionary>& userInfo) {
    // The name is written as a JSON string literal; for example, the name foo with no user info
    // gives ROZU_ReceiveMessage("foo");.
    std::string call = "ROZU_ReceiveMessage(" + ZADJSONAdditions::zad_JSONStringLiteral(name);
    if (userInfo) {
        auto json = ZADJSONAdditions::zad_JSONStringPretty(*userInfo, false);
        // If the user info cannot be written as JSON, the whole command fails, so a call is never
        // sent without its data.
        if (json.hasError()) {
            return json.error();
        }
        call += ", " + json.value();
    }
    return call + ");";
}

void ZADAdView::postJSNotificationUserInfo(const std::string& name,
                                           const std::optional<PlistValue::Dictionary>& userInfo) {
    DCHECK_ON_MAIN_THREAD();
    auto script = JSCommandForNotificationNameUserInfo(name, userInfo);
    if (script.hasError()) {
        NSLog("ZADAdView: the page's message %@ was not sent: its user info is not JSON (%@)", name,
              script.error()->localizedDescription());
        return;
    }
    // The script goes through the main queue, so it runs after anything already queued there, such
    // as the events released when a load finished.
    runOnMainQueue(std::move(script).value());
}

void ZADAdView::setOnScreen(bool onScreen) {
    DCHECK_ON_MAIN_THREAD();
    wantsOnScreen_ = onScreen;
    // Going off screen takes effect at once; going on screen is recorded as wanted and is
    // confirmed only after a round trip to the page.
    if (!onScreen) {
        onScreen_ = false;
    } else if (!onScreen_ && !eventQueue_.isSuspended()) {
        markOnScreenOnceThePageHasHeard();
    }
}

void ZADAdView::markOnScreenOnceThePageHasHeard() {
    // After the scripts already on the main queue, and answered only once the page has run
    // them: the page's earlier messages reach the engine before the answer does.
    dispatch_async(dispatch_get_main_queue(), weakCall(weakSelf<ZADAdView>(), [](ZADAdView& self) {
                       self.webView_->evaluateJavaScriptCompletionHandler(
                           "void 0", [weak = self.weakSelf<ZADAdView>()](auto&&...) {
                               if (auto view = weak.lock()) {
                                   // This copies wantsOnScreen_ at the moment the page answers, so
                                   // a setOnScreen(false) made in the meantime wins over the
                                   // earlier request.
                                   view->onScreen_ = view->wantsOnScreen_;
                               }
                           });
                   }));
}

void ZADAdView::runOnMainQueue(std::string script) {
    // The call holds the view weakly; if the view is gone when the block runs, nothing is
    // evaluated.
    dispatch_async(dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADAdView>(), [script = std::move(script)](ZADAdView& self) {
                       self.webView_->evaluateJavaScriptCompletionHandler(script, nullptr);
                   }));
}

void ZADAdView::dispatchSDKEventParameters(
    const std::string& name, const std::optional<PlistValue::Dictionary>& parameters) {
    DCHECK_ON_MAIN_THREAD();
    // Every event carries the SDK version and the device submodel; a parameter with the same key
    // replaces either of them.
    PlistValue::Dictionary event{{"version", ZADRequest::sdkVersion()},
                                 {"device", ZADDevice::deviceSubmodel()}};
    if (parameters) {
        for (const auto& [key, value] : *parameters) {
            event[key] = value;
        }
    }
    if (!eventQueue_.isSuspended()) {
        postJSNotificationUserInfo(name, event);
        return;
    }
    // While the page is loading, the command, or its JSON error, is queued under the event's name
    // and sent when the load finishes.
    eventQueue_.enqueueEventNameScript(name, JSCommandForNotificationNameUserInfo(name, event));
}

// Orientation.

void ZADAdView::forceRotateHTMLToOrientation(int64_t orientation) {
    DCHECK_ON_MAIN_THREAD();
    // A forced rotation also fires orientationchange in the page, while didRotateToOrientation
    // only redefines window.orientation.
    setHTMLWindowOrientationShouldDispatchOrientationChangeEvent(orientation, true);
}

void ZADAdView::didRotateToOrientation(int64_t orientation) {
    DCHECK_ON_MAIN_THREAD();
    setHTMLWindowOrientationShouldDispatchOrientationChangeEvent(orientation, false);
}

void ZADAdView::setHTMLWindowOrientationShouldDispatchOrientationChangeEvent(int64_t orientation,
                                                                             bool dispatchEvent) {
    DCHECK_ON_MAIN_THREAD();
    const auto degrees = degreesForInterfaceOrientation(orientation);
    // Unknown orientations and repeats of the current one are ignored, so each change sends one
    // script; for example, forcing 3 twice sets 90 and fires its event only once.
    if (!degrees || orientation == orientation_) {
        return;
    }
    orientation_ = orientation;
    // Redefines the getter for window.orientation; for example, orientation 4 makes it return -90.
    std::string script = "window.__defineGetter__('orientation',function(){return " +
                         std::to_string(*degrees) + ";});";
    if (dispatchEvent) {
        script += "(function(){var event = document.createEvent('Events');"
                  "event.initEvent('orientationchange', true, false);"
                  "window.dispatchEvent(event);})();";
    }
    executeJavaScriptAsynchronouslyFromString(script);
}

// Saved state.

void ZADAdView::saveState() {
    // A second save while one is already held is ignored, so restoreState returns the view to the
    // first saved placement.
    if (savedState_) {
        return;
    }
    savedState_ = ZADAdViewState::initWithFrameSuperviewDelegateViewController(
        frame(), superview(), delegate_, viewController_);
}

void ZADAdView::restoreState() {
    if (!savedState_) {
        return;
    }
    // Removing the view from its superview may drop the last strong reference to this view.
    auto keepAlive = self<ZADAdView>();
    auto state = std::move(savedState_);
    savedState_.reset();
    removeFromSuperview();
    setFrame(state->frame());
    // If the saved superview no longer exists, the view stays out of any view hierarchy.
    if (state->superview()) {
        state->superview()->addSubview(keepAlive);
    }
    delegate_ = state->delegate();
    viewController_ = state->viewController();
}

// The native video player.

std::shared_ptr<ZADSlotAdViewEvents> ZADAdView::slot() const {
    const auto delegate = std::dynamic_pointer_cast<ZADBannerAdViewDelegate>(delegate_.lock());
    auto slot = delegate ? delegate->slot() : nullptr;
    // The slot counts only if it still shows this very view; a slot that has moved on to another
    // ad view gives null.
    return slot && slot->adView().get() == static_cast<const ZADSlotAdView*>(this) ? slot : nullptr;
}

void ZADAdView::didMoveToWindow() {
    UIView::didMoveToWindow();
    if (const auto slot = this->slot()) {
        slot->adViewDidMoveToWindow();
    }
}

void ZADAdView::layoutSubviews() {
    UIView::layoutSubviews();
    // The first frame is laid out before the host exists.
    if (videoHost_) {
        videoHost_->layoutVideo();
    }
}

void ZADAdView::pauseVideo() {
    DCHECK_ON_MAIN_THREAD();
    videoHost_->pauseVideo();
}

void ZADAdView::resumeVideo() {
    DCHECK_ON_MAIN_THREAD();
    videoHost_->resumeVideo();
}
