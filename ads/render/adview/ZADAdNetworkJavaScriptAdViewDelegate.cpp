/*
 * A banner delegate for an ad network's script page that may pass back its fill, and whose ad
 * counts as loaded only once content has painted. It remembers the ad the slot was loading when it
 * was made, and each event checks that the slot still loads that ad. The first finished load
 * starts a repeating timer that drives a rendered checker. A rendered report hands over to the
 * banner's finish, while too many failed checks fail the load. The first passback URL ends the
 * load as no fill and schedules a reload.
 */
#include "ads/render/adview/ZADAdNetworkJavaScriptAdViewDelegate.h"

#include "ads/base/NSTimer+ZADWeakTargetAdditions.h"
#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/base/ZADInvalidateTimerOnMainThread.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADAd.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewRenderedChecker.h"
#include "ads/render/opener/ZADOpener.h"
#include "platform/base/NSThread.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"

using ZADNSURLUtilities::zad_isPassbackURL;

std::shared_ptr<ZADAdNetworkJavaScriptAdViewDelegate>
ZADAdNetworkJavaScriptAdViewDelegate::initWithSlot(
    const std::shared_ptr<ZADSlotAdViewEvents>& slot) {
    return initWithSlotPassbackURL(slot, nullptr);
}

std::shared_ptr<ZADAdNetworkJavaScriptAdViewDelegate>
ZADAdNetworkJavaScriptAdViewDelegate::initWithSlotPassbackURL(
    const std::shared_ptr<ZADSlotAdViewEvents>& slot, std::shared_ptr<NSURL> passbackURL) {
    auto delegate = make<ZADAdNetworkJavaScriptAdViewDelegate>(slot, std::move(passbackURL));
    delegate->addDelayPageLoadHandler();
    if (slot) {
        // With no slot, ownAd_ stays empty and isOwnLoad is false for every event.
        delegate->ownAd_ = slot->loadingAd();
    }
    return delegate;
}

ZADAdNetworkJavaScriptAdViewDelegate::ZADAdNetworkJavaScriptAdViewDelegate(
    std::weak_ptr<ZADSlotAdViewEvents> slot, std::shared_ptr<NSURL> passbackURL)
    : ZADBannerAdViewDelegate(std::move(slot), ZADOpener::init()),
      passbackURL_(std::move(passbackURL)) {}

ZADAdNetworkJavaScriptAdViewDelegate::~ZADAdNetworkJavaScriptAdViewDelegate() {
    // The timer is only held weakly, since the run loop owns it, so it is invalidated on the main
    // thread here.
    ZADInvalidateTimerOnMainThread(checkRenderingTimer_.lock());
}

bool ZADAdNetworkJavaScriptAdViewDelegate::isOwnLoad() const {
    auto slot = this->slot();
    auto own = ownAd_.lock();
    // Compares identity with the slot's current loading ad, so a delegate made for an earlier load
    // goes quiet once the slot moves on.
    return slot && own && slot->loadingAd() == own;
}

bool ZADAdNetworkJavaScriptAdViewDelegate::adViewShouldStartLoadWithRequestNavigationType(
    ZADAdView& adView, const std::shared_ptr<NSURLRequest>& request,
    UIWebViewNavigationType navigationType) {
    const auto url = request ? request->URL() : nullptr;
    if (!url) {
        // A request without a URL is refused.
        return false;
    }
    // Any URL that is not a passback goes to the banner's own navigation rules.
    if (!zad_isPassbackURL(*url, passbackURL_.get())) {
        return ZADBannerAdViewDelegate::adViewShouldStartLoadWithRequestNavigationType(
            adView, request, navigationType);
    }
    // A page may pass back again, or after the slot has moved on: only its own load's first
    // ends anything.
    if (wasPassbackReceived_ || !isOwnLoad()) {
        return false;
    }
    // Set first, so every later passback URL is refused at the check above.
    wasPassbackReceived_ = true;
    // Ends the checks, so no rendered or failure report follows the passback.
    stopRenderingTimer();
    auto slot = this->slot();
    slot->didFailToReceiveAdWithErrorShouldCancelPendingActions(
        ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::NoFill, kPassbackReceived),
        true);
    slot->scheduleAdReloadTimer();
    // The passback navigation itself is never loaded.
    return false;
}

void ZADAdNetworkJavaScriptAdViewDelegate::adViewDidFinishLoad(ZADAdView& adView) {
    if (renderingCheckHasStarted_) {
        // A later finish (the page navigated on, or lifted its load delay) is the banner's
        // to handle only once the page has painted: before, it would show a blank ad.
        if (contentRendered_) {
            ZADBannerAdViewDelegate::adViewDidFinishLoad(adView);
        }
        return;
    }
    // Only this delegate's own load, and only before a passback, starts the rendering check on its
    // first finish.
    if (wasPassbackReceived_ || !isOwnLoad()) {
        return;
    }
    renderingCheckHasStarted_ = true;
    // The slot hears that the HTML is loading before the checks begin.
    slot()->willLoadAdHTMLInWebView();
    startRenderingTimer(adView);
}

void ZADAdNetworkJavaScriptAdViewDelegate::adViewDidRenderContent(ZADAdView& adView) {
    // The report is replayed on the main thread, holding the delegate and the view weakly, so a
    // report after either is gone is dropped.
    if (!NSThread::isMainThread()) {
        ZADRunOnMainThread([weakSelf = weakSelf<ZADAdNetworkJavaScriptAdViewDelegate>(),
                            weakView = std::weak_ptr(adView.self<ZADAdView>())] {
            auto strong = weakSelf.lock();
            auto view = weakView.lock();
            if (strong && view) {
                strong->adViewDidRenderContent(*view);
            }
        });
        return;
    }
    // Stopped even for a load that is not its own, so the checks end either way.
    stopRenderingTimer();
    if (!isOwnLoad()) {
        return;
    }
    // Marks the page as painted, so later finishes reach the banner handler.
    contentRendered_ = true;
    ZADBannerAdViewDelegate::adViewDidFinishLoad(adView);
}

void ZADAdNetworkJavaScriptAdViewDelegate::adViewDidFailToRenderContent(ZADAdView&) {
    if (!isOwnLoad()) {
        // Checks for a load that is not its own stop without failing the slot.
        stopRenderingTimer();
        return;
    }
    // Failures up to kMaximumFailedChecks are tolerated: with a limit of N, failure N + 1 fails
    // the load.
    if (++checkRenderingCount_ <= kMaximumFailedChecks) {
        return;
    }
    stopRenderingTimer();
    failRenderingLoad(
        ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::NoFill, kCheckTimedOut));
}

bool ZADAdNetworkJavaScriptAdViewDelegate::rendersLoad(const ZADSlotAdViewEvents& slot) const {
    // The network's page fails its load also before it has finished, while the slot still
    // fetches: it must not wait for the render deadline.
    return slot.state() == ZADSlotAdViewEvents::Rendering ||
           (slot.state() == ZADSlotAdViewEvents::Fetching && !renderingCheckHasStarted_ &&
            isOwnLoad());
}

void ZADAdNetworkJavaScriptAdViewDelegate::startRenderingTimer(ZADAdView& adView) {
    // Any earlier checker and timer are dropped first, so only one timer runs.
    stopRenderingTimer();
    adViewRenderedChecker_ = ZADAdViewRenderedChecker::init();
    adViewRenderedChecker_->setAdView(adView.self<ZADAdView>());
    // The checker reports back through this delegate until stopRenderingTimer clears it, so a
    // dropped checker tells nothing.
    adViewRenderedChecker_->setDelegate(self<ZADAdNetworkJavaScriptAdViewDelegate>());
    // The run loop owns the timer; it holds the checker weakly, as the checker holds this.
    checkRenderingTimer_ =
        ZADWeakTargetAdditions::zad_scheduledTimerWithTimeIntervalRepeatsToleranceBlock(
            kCheckInterval, true, 0,
            [checker = std::weak_ptr(adViewRenderedChecker_)](const std::shared_ptr<NSTimer>&) {
                if (auto strong = checker.lock()) {
                    strong->checkIsContentRenderedInAdView();
                }
            });
}

void ZADAdNetworkJavaScriptAdViewDelegate::stopRenderingTimer() {
    if (adViewRenderedChecker_) {
        adViewRenderedChecker_->setDelegate({});
        adViewRenderedChecker_.reset();
    }
    // Invalidated on the main thread whichever thread stops it, then the weak handle is cleared.
    ZADInvalidateTimerOnMainThread(checkRenderingTimer_.lock());
    checkRenderingTimer_.reset();
}
