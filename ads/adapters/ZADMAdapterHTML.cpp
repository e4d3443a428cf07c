/*
 * Renders network-supplied HTML in an off-screen web view and hands the view to the connector only
 * once a ZADMWebViewRenderedChecker reports painted pixels. getBannerWithSize checks the
 * credentials (optional passback URL, required HTML, not an ended creative), builds the web view
 * inside a stage window, loads the HTML and starts a repeating timer that drives the checker; the
 * load-finished and snapshot callbacks add checks between ticks. Failures all go through fail,
 * which says nothing once the connector is gone: code 0 for interstitials, 1 for a passback
 * navigation, 2 for bad credentials, 3 for a page that ended. Starting and stopping the timer
 * always run on the main thread, waiting for it when called from elsewhere.
 */
#include "ads/adapters/ZADMAdapterHTML.h"

#include "ads/adapters/ZADMHTMLWebProcessSpare.h"
#include "ads/adapters/ZADMWebViewRenderedChecker.h"
#include "ads/base/NSTimer+ZADWeakTargetAdditions.h"
#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADInvalidateTimerOnMainThread.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADEndedCreatives.h"
#include "ads/core/slot/ZADSlotMediationEvents.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/render/adview/ZADAdPageEnd.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/NSThread.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"

namespace {
// The registry's factory for this adapter; the Class argument is ignored.
class HTMLAdapterClassMethods : public ZADMAdNetworkAdapter::ClassMethods {
public:
    std::shared_ptr<ZADMAdNetworkAdapter> initWithZADMAdNetworkConnector(
        const Class&, const std::shared_ptr<ZADMAdNetworkConnector>& connector) const override {
        return ZADMAdapterHTML::initWithZADMAdNetworkConnector(connector);
    }
    std::optional<std::string> adapterVersion() const override {
        return ZADMAdapterHTML::kAdapterVersion;
    }
};

constexpr const char* kInterstitialsNotSupported = "Interstitials not supported.";
constexpr const char* kEmptyPassbackURL = "Empty passback URL in TYM response.";
constexpr const char* kInvalidPassbackURL = "Invalid passback URL in TYM response.";
constexpr const char* kMissingHTML = "Missing HTML in TYM response.";
constexpr const char* kNoAd = "Ad network returned no ad.";
constexpr const char* kEndedCreative =
    "The network's HTML went past a bound of the web engine earlier: its ads are not shown again.";
} // namespace

// Registered by name with NSObject as its superclass, so the registry can make the adapter from a
// mediation entry's class name.
void ZADMAdapterHTML::registerClass() {
    ClassRegistry::shared().registerClass(
        Class{kClassName, "NSObject", nullptr, {}, std::make_shared<HTMLAdapterClassMethods>()});
}

std::shared_ptr<ZADMAdapterHTML> ZADMAdapterHTML::initWithZADMAdNetworkConnector(
    const std::shared_ptr<ZADMAdNetworkConnector>& connector) {
    return make<ZADMAdapterHTML>(connector);
}

// The connector is dropped first; clearWebView then detaches the web view's delegate, stops the
// checks and releases the view, the window and the HTML.
ZADMAdapterHTML::~ZADMAdapterHTML() {
    connector_.reset();
    clearWebView();
}

std::shared_ptr<NSError> ZADMAdapterHTML::errorWithCodeText(long code, const std::string& text) {
    return NSError::errorWithDomainCodeUserInfo(kErrorDomain, code,
                                                {{NSLocalizedDescriptionKey, PlistValue(text)}});
}

// Without a live connector the failure is dropped.
void ZADMAdapterHTML::fail(long code, const std::string& text) {
    if (auto connector = connector_.lock()) {
        connector->adapterDidFailAd(*this, errorWithCodeText(code, text));
    }
}

// Empty when the connector, its slot or its network config is gone, so the ended creatives are
// then looked up and recorded under an empty source.
std::string ZADMAdapterHTML::source() const {
    const auto connector = connector_.lock();
    const auto slot = connector ? connector->slot() : nullptr;
    const auto& network = connector ? connector->networkConfig() : nullptr;
    return slot && network ? ZADEndedCreatives::sourceOf(slot->adUnitID(), network->networkID())
                           : std::string();
}

void ZADMAdapterHTML::getBannerWithSize(ZADAdSize adSize) {
    // Clearing first means a repeated request never keeps the earlier view, timer, passback or
    // HTML, even when this request fails.
    clearWebView();
    auto connector = connector_.lock();
    if (!connector) {
        return;
    }
    const auto& credentials = connector->credentials();
    // Null when there is no credentials dictionary or the key is absent.
    const auto entry = [&credentials](const char* key) -> const PlistValue* {
        if (!credentials) {
            return nullptr;
        }
        const auto found = credentials->find(key);
        return found == credentials->end() ? nullptr : &found->second;
    };
    // The passback is optional, but one that is present must parse: an empty text fails as empty,
    // while a non-text value or a text NSURL rejects leaves passbackURL_ null and fails as
    // invalid.
    if (const PlistValue* passback = entry(kPassbackURLKey)) {
        const std::string* text = passback->string();
        if (text && text->empty()) {
            fail(2, kEmptyPassbackURL);
            return;
        }
        passbackURL_ = text ? NSURL::URLWithString(*text) : nullptr;
        if (!passbackURL_) {
            fail(2, kInvalidPassbackURL);
            return;
        }
    }
    const PlistValue* html = entry(kHTMLKey);
    // Absent, non-text and empty HTML all fail alike; the passback is dropped so a failed attempt
    // keeps none.
    if (!html || !html->string() || html->string()->empty()) {
        passbackURL_.reset();
        fail(2, kMissingHTML);
        return;
    }
    // HTML recorded as ended for this same source earlier in the launch is refused without being
    // loaded.
    if (ZADEndedCreatives::ofThisLaunch().contains(*html->string(), source())) {
        passbackURL_.reset();
        fail(2, kEndedCreative);
        return;
    }
    html_ = *html->string();
    // The web view's frame, and the stage window's, take the requested ad size.
    const CGSize size = ZADAdSizeGetCGSize(adSize);
    // Its page goes into the process the spare keeps running.
    ZADMHTMLWebProcessSpare::prepare();
    webView_ = UIWebView::initWithFrameSharedWebProcess(CGRectMake(0, 0, size.width, size.height),
                                                        ZADMHTMLWebProcessSpare::kWebProcess);
    webView_->setScalesPageToFit(false);
    webView_->setClipsToBounds(true);
    webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                  UIViewAutoresizingFlexibleHeight);
    webView_->setOpaque(false);
    webView_->setBackgroundColor(UIColor::clearColor());
    webView_->setAllowsInlineMediaPlayback(true);
    webView_->setMediaPlaybackRequiresUserAction(true);
    webView_->setDataDetectorTypes(UIDataDetectorTypeNone);
    // The delegate is set before the load, so every navigation of the page goes through the
    // passback check.
    webView_->setDelegate(self<ZADMAdapterHTML>());
    // Reset so snapshots of this page are not checked before it has finished loading.
    pageLoaded_ = false;
    stage_ = UIWindow::initWithFrame(webView_->frame());
    stage_->addSubview(webView_);
    webView_->loadHTMLStringBaseURL(html_, NSURL::URLWithString(kBaseURL));
    // Started after the load begins; each tick asks the checker about the current pixels.
    startRenderingTimer();
}

void ZADMAdapterHTML::getInterstitial() {
    fail(0, kInterstitialsNotSupported);
}

void ZADMAdapterHTML::presentInterstitialFromRootViewController(
    const std::shared_ptr<UIViewController>&) {
    fail(0, kInterstitialsNotSupported);
}

void ZADMAdapterHTML::stopBeingDelegate() {
    if (webView_) {
        webView_->setDelegate({});
    }
    stopRenderingTimer();
}

void ZADMAdapterHTML::clearWebView() {
    stopBeingDelegate();
    if (webView_ && stage_ && webView_->superview() == stage_) {
        webView_->removeFromSuperview();
    }
    stage_.reset();
    webView_.reset();
    passbackURL_.reset();
    html_.clear();
}

void ZADMAdapterHTML::startRenderingTimer() {
    // The timer must be on the main run loop, where the web view paints.
    if (!NSThread::isMainThread()) {
        ZADRunOnMainThreadAndWait([this] { startRenderingTimer(); });
        return;
    }
    // Stopping first keeps a single timer and checker; the count restarts so each page gets the
    // full kMaximumChecks.
    stopRenderingTimer();
    checkRenderingCount_ = 0;
    // A new checker for each start, reporting to this adapter through webViewIsRendered.
    webViewRenderedChecker_ =
        ZADMWebViewRenderedChecker::initWithWebViewDelegate(webView_, self<ZADMAdapterHTML>());
    // The run loop owns the timer; it holds the checker weakly, as the checker holds this.
    checkRenderingTimer_ =
        ZADWeakTargetAdditions::zad_scheduledTimerWithTimeIntervalRepeatsToleranceBlock(
            kCheckInterval, true, 0,
            [checker = std::weak_ptr(webViewRenderedChecker_)](const std::shared_ptr<NSTimer>&) {
                // Once stopRenderingTimer has released the checker, a tick still in flight does
                // nothing.
                if (auto strong = checker.lock()) {
                    strong->checkIsContentRenderedInWebView();
                }
            });
}

void ZADMAdapterHTML::stopRenderingTimer() {
    if (!NSThread::isMainThread()) {
        ZADRunOnMainThreadAndWait([this] { stopRenderingTimer(); });
        return;
    }
    if (webViewRenderedChecker_) {
        // The checker's delegate is cleared before it is released, so it reports nothing more to
        // this adapter.
        webViewRenderedChecker_->setDelegate({});
        webViewRenderedChecker_.reset();
    }
    ZADInvalidateTimerOnMainThread(checkRenderingTimer_.lock());
    checkRenderingTimer_.reset();
}

bool ZADMAdapterHTML::isPassbackRequest(const NSURLRequest& request) const {
    const auto& url = request.URL();
    // A request without a URL is never a passback; passbackURL_ may be null when the credentials
    // gave none.
    return url && ZADNSURLUtilities::zad_isPassbackURL(*url, passbackURL_.get());
}

bool ZADMAdapterHTML::webViewShouldStartLoadWithRequestNavigationType(
    UIWebView& webView, const std::shared_ptr<NSURLRequest>& request, UIWebViewNavigationType) {
    // Navigations of any other web view, and requests without a URL, are refused.
    if (&webView != webView_.get() || !request || !request->URL()) {
        return false;
    }
    // A passback is the network's no fill: checks stop, the attempt fails with code 1 and the
    // navigation is refused.
    if (isPassbackRequest(*request)) {
        stopRenderingTimer();
        fail(1, kNoAd);
        return false;
    }
    return true;
}

void ZADMAdapterHTML::webViewDidFinishLoad(UIWebView& webView) {
    if (&webView != webView_.get()) {
        return;
    }
    pageLoaded_ = true;
    // A picture painted while the page loaded shows it loaded only if none follows.
    if (webView.pageSnapshot()) {
        checkRenderingNow();
    }
}

void ZADMAdapterHTML::webViewDidUpdatePageSnapshot(UIWebView& webView) {
    // Each new picture of the loaded page is checked as it comes, so that a painted page
    // goes out with its first picture instead of at the next timed check.
    if (&webView == webView_.get() && pageLoaded_) {
        checkRenderingNow();
    }
}

void ZADMAdapterHTML::checkRenderingNow() {
    // Both kept through the check, which may end the checking and the connector's hold.
    if (auto checker = webViewRenderedChecker_) {
        auto keep = self<ZADMAdapterHTML>();
        checker->checkIsContentRenderedInWebView();
    }
}

void ZADMAdapterHTML::webViewIsRendered(UIWebView& webView, bool rendered) {
    if (&webView != webView_.get()) {
        return;
    }
    // Timed and event-driven reports all count; with timed checks alone the 101st blank report
    // comes at about 101 × 0.2 s = 20.2 s and ends the checking.
    ++checkRenderingCount_;
    if (rendered) {
        stopRenderingTimer();
        // The banner takes the view into its own window.
        webView_->removeFromSuperview();
        // The stage window is let go once the view has left it.
        stage_.reset();
        if (auto connector = connector_.lock()) {
            // webView_ keeps the delivered view, so a later page end is still matched against it.
            connector->adapterDidReceiveAdView(*this, webView_);
        }
    } else if (checkRenderingCount_ >= kMaximumChecks) {
        // Nothing is said: the network's time-out in the waterfall ends the attempt.
        stopRenderingTimer();
    }
}

void ZADMAdapterHTML::webViewPageDidEnd(UIWebView& webView, UIWebViewPageEnd reason) {
    if (&webView != webView_.get()) {
        return;
    }
    // The page is gone, so no further checks are run.
    stopRenderingTimer();
    if (ZADAdPageEnd::isPastABound(reason)) {
        // Recorded under the same HTML and source that getBannerWithSize looks up, so this HTML is
        // refused at the next request in the launch.
        ZADEndedCreatives::ofThisLaunch().add(html_, source());
    }
    // A view the banner took shows nothing now: it is no ad seen.
    webView_->setHidden(true);
    // The adapter is kept alive through fail, since the connector may let it go while handling the
    // failure.
    auto keep = self<ZADMAdapterHTML>();
    fail(3, ZADAdPageEnd::errorForPage(webView_.get(), reason)->localizedDescription());
}
