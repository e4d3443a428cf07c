/*
 * Shows search ads in a web view whose height follows the page. A load refuses a request that is
 * not a search request, is child directed or yields no URL, and otherwise loads the page. The page
 * talks back through navigations to the message scheme: resize messages set the web view's height,
 * and the first height above 0 announces the ad, while the no-ad and script-failure messages end
 * the load as failed. A followed link opens a landing page only after a tap on the view and within
 * a rate limit. The state Loading, AdShown or Failed drops stale or repeated reports.
 */
#include "ads/formats/public/ZADDynamicHeightSearchBannerView.h"

#include "ads/base/NSError+ZADInternalErrorAdditions.h"
#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADFiniteDecimalNumberFromString.h"
#include "ads/base/ZADLogger.h"
#include "ads/base/ZADRateLimiter.h"
#include "ads/core/public/ZADDynamicHeightSearchRequest.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/public/ZADDynamicHeightSearchBannerViewDelegate.h"
#include "ads/render/adview/ZADAdViewTouchGestureRecognizer.h"
#include "platform/base/Check.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/WeakAction.h"
#include "platform/webkit/UIWebView.h"

using ZADInternalErrorAdditions::zad_errorWithCodeDescription;

namespace {
// Without this setting, a load that ends with the cancelled URL error is ignored; with it, that
// error fails the load.
constexpr const char* kSearchUseCancelledURLErrorKey = "/zivido/ads/use_cancelled_url_error";
// Every page message starts with this scheme. Such a navigation is never let through, whatever it
// says.
constexpr const char* kZMSGScheme = "zmsg://";
// Messages are matched by prefix, so a message may carry parameters, such as the height of a
// resize.
constexpr const char* kAdResized = "zmsg://adResized";
constexpr const char* kNoAdLoaded = "zmsg://noAdLoaded";
constexpr const char* kScriptLoadFailed = "zmsg://scriptLoadFailed";
} // namespace

std::shared_ptr<ZADDynamicHeightSearchBannerView>
ZADDynamicHeightSearchBannerView::initWithFrame(const CGRect& frame) {
    // The frame is set before the web view exists, so the web view is then made at the banner's
    // width.
    auto view = make<ZADDynamicHeightSearchBannerView>();
    view->setFrame(frame);
    view->configureBannerView();
    return view;
}

// Ignored-message logs and landing pages are counted by separate limiters, so a noisy page cannot
// use up the budget for opening landing pages.
ZADDynamicHeightSearchBannerView::ZADDynamicHeightSearchBannerView()
    : messageLogLimiter_(std::make_unique<ZADRateLimiter>(
          "ZADDynamicHeightSearchBannerView: ignored page messages", 5, 10)),
      landingPageLimiter_(std::make_unique<ZADRateLimiter>(
          "ZADDynamicHeightSearchBannerView: landing pages", 3, 10)) {}

void ZADDynamicHeightSearchBannerView::configureBannerView() {
    // The web view starts at height 0: it grows only when the page reports a height.
    adWebView_ = UIWebView::initWithFrame(CGRectMake(0, 0, bounds().size.width, 0));
    // Scrolling is off because the view takes the content's full height instead.
    adWebView_->scrollView()->setScrollEnabled(false);
    adWebView_->setDelegate(
        std::static_pointer_cast<UIWebViewDelegate>(self<ZADDynamicHeightSearchBannerView>()));
    addSubview(adWebView_);
    // This view is the recognizer's delegate, so each touch it receives marks a tap (see
    // gestureRecognizerShouldReceiveTouch).
    auto touches = ZADAdViewTouchGestureRecognizer::init();
    touches->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(
        self<ZADDynamicHeightSearchBannerView>()));
    addGestureRecognizer(touches);
    // A web view taller than the banner is cut off at the banner's edge.
    setClipsToBounds(true);
}

ZADDynamicHeightSearchBannerView::~ZADDynamicHeightSearchBannerView() {
    if (adWebView_) {
        // The delegate is cleared before stopping, so nothing the stop reports reaches a view
        // being destroyed.
        adWebView_->setDelegate({});
        adWebView_->stopLoading();
    }
}

void ZADDynamicHeightSearchBannerView::loadRequest(const std::shared_ptr<ZADRequest>& request) {
    const auto search = std::dynamic_pointer_cast<ZADDynamicHeightSearchRequest>(request);
    if (!search) {
        refuseRequest("Unexpected request type while expecting a request of type: " +
                      std::string(ZADDynamicHeightSearchRequest::staticClassName()));
        return;
    }
    if (search->childDirectedTreatment()) {
        refuseRequest("Child directed treatment is not supported for request type: " +
                      search->className());
        return;
    }
    // A custom domain that makes no URL would leave the load without an end.
    const auto URL = search->ZSADynamicHeightSearchRequestURLWithAdUnitID(adUnitID_);
    if (!URL) {
        refuseRequest("The search ads page has no valid URL for the request's custom domain.");
        return;
    }
    // The state changes only once every check has passed, so a refused request leaves the current
    // load or ad as it was.
    adState_ = Loading;
    // A tap on the ads before this load was a tap on another page: it opens none of this one's
    // links.
    tappedSinceLastLandingPage_ = false;
    adWebView_->loadRequest(NSURLRequest::requestWithURL(URL));
}

void ZADDynamicHeightSearchBannerView::refuseRequest(const std::string& message) {
    ZADLogger::sharedInstance()->logPublicMessage(message);
    // Only the error: the state and the height belong to the load under way or the ad on
    // screen, which a refused request never replaced (a valid load may even have started
    // before this is delivered).
    dispatch_async(dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADDynamicHeightSearchBannerView>(),
                            [message](ZADDynamicHeightSearchBannerView& view) {
                                if (auto listener = view.delegate()) {
                                    listener->bannerViewDidFailToReceiveAdWithError(
                                        view, zad_errorWithCodeDescription(
                                                  ZADRequestError::InvalidArgument, message));
                                }
                            }));
}

CGSize ZADDynamicHeightSearchBannerView::currentAdSize() const {
    // The width follows the banner's bounds; the height is the last one the page reported, or 0
    // after a failure.
    return adWebView_->bounds().size;
}

void ZADDynamicHeightSearchBannerView::setBounds(const CGRect& bounds) {
    UIView::setBounds(bounds);
    // Not yet made while the initialiser sets the first frame.
    if (adWebView_) {
        adWebView_->setFrame(
            CGRectMake(0, 0, this->bounds().size.width, adWebView_->bounds().size.height));
    }
}

bool ZADDynamicHeightSearchBannerView::webViewShouldStartLoadWithRequestNavigationType(
    UIWebView&, const std::shared_ptr<NSURLRequest>& request,
    UIWebViewNavigationType navigationType) {
    // The delegate may let go of this view when it hears of the page.
    const auto keepAlive = self<ZADDynamicHeightSearchBannerView>();
    const auto& URL = request ? request->URL() : nullptr;
    if (!URL) {
        return false;
    }
    const std::string& text = URL->absoluteString();
    if (text.starts_with(kZMSGScheme)) {
        // Messages of a page whose load already ended (failed) or never started are
        // stale: each load reports once.
        if (adState_ != Loading && adState_ != AdShown) {
            // Example: after a no-ad message has set Failed, a later resize message from the same
            // page is dropped.
            return false;
        }
        if (text.starts_with(kAdResized)) {
            handleAdResized(*URL);
        } else if (text.starts_with(kNoAdLoaded)) {
            failWithCodeDescription(ZADRequestError::NoFill, "No ads are available");
        } else if (text.starts_with(kScriptLoadFailed)) {
            failWithCodeDescription(ZADRequestError::NetworkError,
                                    "Failed to load resources over the network");
        }
        // An unknown message under the scheme is swallowed without effect.
        return false;
    }
    // A link is never followed inside the web view; it can only become a landing page for the
    // delegate.
    if (navigationType == UIWebViewNavigationType::LinkClicked) {
        handleUserDidTapAdDestinationURL(URL);
        return false;
    }
    // Every other navigation, such as the page's own loads, goes ahead.
    return true;
}

void ZADDynamicHeightSearchBannerView::handleAdResized(const NSURL& URL) {
    DCHECK_ON_MAIN_THREAD();
    const auto text = ZADNSURLUtilities::zad_parameterValueForKey(URL, "height");
    const auto height = text ? ZADFiniteDecimalNumberFromString(*text) : std::nullopt;
    // Example: a height of 120 passes; "abc", -5 or any value above kMaximumHeight is logged
    // (within the rate limit) and ignored.
    if (!height || *height < 0 || *height > kMaximumHeight) {
        if (messageLogLimiter_->admit()) {
            NSLog("ZADDynamicHeightSearchBannerView: ignored a height that is not a number "
                  "from 0 to %@: %@",
                  std::to_string(static_cast<int>(kMaximumHeight)),
                  NSLogExcerpt(text.value_or("(none)")));
        }
        return;
    }
    // Only a height above 0 is an ad: a page may lay itself out empty first, and an ad
    // reported at height 0 would never come once the page grows.
    if (*height > 0 && adState_ != AdShown) {
        adState_ = AdShown;
        if (auto listener = delegate()) {
            listener->bannerViewDidReceiveAd(*this);
        }
    }
    updateInternalAdViewHeightAndNotifyDelegateWithHeight(*height);
}

void ZADDynamicHeightSearchBannerView::failWithCodeDescription(long code,
                                                               const std::string& description) {
    fail(zad_errorWithCodeDescription(code, description));
}

void ZADDynamicHeightSearchBannerView::fail(const std::shared_ptr<NSError>& error) {
    DCHECK_ON_MAIN_THREAD();
    adState_ = Failed;
    // The delegate hears the size collapse to 0 before it hears of the failure.
    updateInternalAdViewHeightAndNotifyDelegateWithHeight(0);
    if (auto listener = delegate()) {
        listener->bannerViewDidFailToReceiveAdWithError(*this, error);
    }
}

void ZADDynamicHeightSearchBannerView::webViewDidFailLoadWithError(
    UIWebView&, const std::shared_ptr<NSError>& error) {
    const bool cancelled =
        error && error->domain() == NSURLErrorDomain && error->code() == NSURLErrorCancelled;
    // A cancelled load is normally one that a new request cut short, so it is no failure.
    if (cancelled &&
        !NSUserDefaults::standardUserDefaults()->boolForKey(kSearchUseCancelledURLErrorKey)) {
        return;
    }
    // A page that fails after its load already failed (its process ended) said so once.
    if (adState_ == Failed) {
        return;
    }
    // The delegate may let go of this view when it hears of the failure.
    const auto keepAlive = self<ZADDynamicHeightSearchBannerView>();
    fail(error);
}

void ZADDynamicHeightSearchBannerView::updateInternalAdViewHeightAndNotifyDelegateWithHeight(
    double height) {
    DCHECK_ON_MAIN_THREAD();
    // The width is kept; only the height follows the page.
    adWebView_->setFrame(CGRectMake(0, 0, adWebView_->bounds().size.width, height));
    if (auto listener = delegate()) {
        listener->bannerViewDidUpdateDesiredContentSize(*this, currentAdSize());
    }
}

void ZADDynamicHeightSearchBannerView::handleUserDidTapAdDestinationURL(
    const std::shared_ptr<NSURL>& URL) {
    DCHECK_ON_MAIN_THREAD();
    if (!tappedSinceLastLandingPage_) {
        if (messageLogLimiter_->admit()) {
            NSLog("ZADDynamicHeightSearchBannerView: a link followed without a tap on the ads "
                  "does not open");
        }
        return;
    }
    // A link refused here keeps the tap flag set, so a later link can still open.
    if (!landingPageLimiter_->admit()) {
        return;
    }
    // Each tap opens at most one landing page.
    tappedSinceLastLandingPage_ = false;
    if (auto listener = delegate()) {
        listener->bannerViewDidReceiveLandingPageURL(*this, URL);
    }
}

bool ZADDynamicHeightSearchBannerView::gestureRecognizerShouldReceiveTouch(
    UIGestureRecognizer& recognizer, UITouch&) {
    if (dynamic_cast<ZADAdViewTouchGestureRecognizer*>(&recognizer)) {
        // Only the ad's own recognizer counts as a tap. The answer is true for every recognizer,
        // so no touch is held back.
        tappedSinceLastLandingPage_ = true;
    }
    return true;
}

bool ZADDynamicHeightSearchBannerView::
    gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        UIGestureRecognizer& recognizer, UIGestureRecognizer&) {
    // Lets the ad's recognizer see touches alongside the web view's own recognizers, so recording
    // a tap does not block the link it lands on.
    return dynamic_cast<ZADAdViewTouchGestureRecognizer*>(&recognizer) != nullptr;
}
