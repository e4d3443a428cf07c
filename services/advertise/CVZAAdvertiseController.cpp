/*
 * Drives the ad engine for the app's three placements. Each load method builds its view or
 * interstitial, makes this controller its delegate through self(), and loads it with the shared
 * request() that carries the test devices. Banner and native express loads happen once, guarded by
 * their members, and their arrivals or failures go to the base class's bannerViewDidLoad,
 * nativeExpressViewDidLoad and bannerViewDidFail. The interstitial is rebuilt on each load, and
 * its readiness is broadcast as a boolean notification. A failed interstitial load arms a one-shot
 * timer that captures the controller weakly, so the timer cannot keep it alive.
 */
#include "services/advertise/CVZAAdvertiseController.h"

#include "ads/core/public/ZADAdSize.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/formats/public/ZADNativeExpressAdView.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSTimer.h"
#include "services/advertise/CVAdvertiseViewController.h"

namespace {
// An empty function yields an empty string instead of throwing std::bad_function_call, so an unset
// configuration field reads as no ad unit.
std::string read(const std::function<std::string()>& source) {
    return source ? source() : std::string();
}

// Listeners get the readiness as the notification's object, a boxed bool: true when an
// interstitial arrives, false when a ready one is dropped or shown.
void postInterstitialReadiness(bool ready) {
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        kAdvertiseZividoInterstitialNotification, NSNumber::numberWithBool(ready));
}
} // namespace

std::shared_ptr<CVZAAdvertiseController> CVZAAdvertiseController::init() {
    return make<CVZAAdvertiseController>();
}

CVZAAdvertiseController::CVZAAdvertiseController() : testDevices_{kTestDeviceID, kZADSimulatorID} {}

CVZAAdvertiseController::~CVZAAdvertiseController() {
    // Stops a pending retry so no timer stays scheduled once the controller is gone.
    invalidateInterstitialErrorRetryTimer();
}

std::shared_ptr<ZADRequest> CVZAAdvertiseController::request() const {
    auto request = ZADRequest::request();
    request->setTestDevices(testDevices_);
    return request;
}

void CVZAAdvertiseController::loadBannerView() {
    // A loaded banner refreshes by itself, so later calls keep the existing view, and a banner
    // that failed is not rebuilt here either.
    if (bannerView_) {
        return;
    }
    bannerView_ = ZADBannerView::initWithAdSize(kZADAdSizeSmartBannerPortrait);
    bannerView_->setAdUnitID(read(configuration().bannerAdUnitID));
    bannerView_->setDelegate(
        std::static_pointer_cast<ZADBannerViewDelegate>(self<CVZAAdvertiseController>()));
    bannerView_->setRootViewController(viewController());
    bannerView_->loadRequest(request());
}

void CVZAAdvertiseController::loadInterstitial() {
    // A retry still waiting would throw this one away, ready or not, when it fires.
    invalidateInterstitialErrorRetryTimer();
    // Whoever shows that one is ready must hear it is gone.
    if (interstitial_ && interstitial_->isReady()) {
        postInterstitialReadiness(false);
    }
    // The ad unit is read again on each load, so a configuration change takes effect at the next
    // interstitial; the old one is released when replaced.
    interstitial_ = ZADInterstitial::initWithAdUnitID(read(configuration().interstitialAdUnitID));
    interstitial_->setDelegate(
        std::static_pointer_cast<ZADInterstitialDelegate>(self<CVZAAdvertiseController>()));
    interstitial_->loadRequest(request());
}

void CVZAAdvertiseController::loadNativeExpressAdView() {
    if (nativeExpressView_) {
        return;
    }
    // A missing unit makes nothing and is said on every call, so it is seen.
    std::string unit = read(configuration().nativeExpressAdUnitID);
    if (unit.empty()) {
        NSLog("nativeExpressAdId  be nil");
        return;
    }
    nativeExpressView_ = ZADNativeExpressAdView::initWithAdSize(ZADAdSizeMakeFullWidth(80));
    nativeExpressView_->setAdUnitID(std::move(unit));
    nativeExpressView_->setRootViewController(viewController());
    nativeExpressView_->setDelegate(
        std::static_pointer_cast<ZADNativeExpressAdViewDelegate>(self<CVZAAdvertiseController>()));
    nativeExpressView_->loadRequest(request());
}

void CVZAAdvertiseController::nativeExpressAdViewDidReceiveAd(ZADNativeExpressAdView& adView) {
    // The size is taken from the view's own ad size and converted to a CGSize for the base class's
    // layout.
    nativeExpressViewDidLoad(adView.self<ZADNativeExpressAdView>(),
                             ZADAdSizeGetCGSize(adView.adSize()));
}

void CVZAAdvertiseController::adViewDidReceiveAd(ZADBannerView& bannerView) {
    bannerViewDidLoad(bannerView.self<ZADBannerView>());
}

void CVZAAdvertiseController::adViewDidFailToReceiveAdWithError(ZADBannerView&,
                                                                const std::shared_ptr<NSError>&) {
    NSLog("%s", "-[CVZAAdvertiseController adView:didFailToReceiveAdWithError:]");
    bannerViewDidFail();
}

bool CVZAAdvertiseController::showInterstitialLoadingState() {
    // Only a loaded, unused interstitial counts; before the first load the member is null and this
    // is false.
    return interstitial_ && interstitial_->isReady();
}

void CVZAAdvertiseController::showInterstitial(
    const std::shared_ptr<UIViewController>& controller) {
    // With no controller given, the interstitial is presented over the top-most one; if nothing is
    // ready the call does nothing and starts no load.
    auto from = controller ? controller : topMostController();
    if (showInterstitialLoadingState()) {
        interstitial_->presentFromRootViewController(from);
    }
}

void CVZAAdvertiseController::interstitialDidReceiveAd(ZADInterstitial& interstitial) {
    // Re-takes the interstitial that called back, which is normally the one already held.
    interstitial_ = interstitial.self<ZADInterstitial>();
    postInterstitialReadiness(true);
}

void CVZAAdvertiseController::interstitialDidFailToReceiveAdWithError(
    ZADInterstitial&, const std::shared_ptr<NSError>&) {
    // Each failure re-arms the timer instead of adding a second one.
    initInterstitialErrorRetryTimer();
}

void CVZAAdvertiseController::interstitialWillPresentScreen(ZADInterstitial&) {
    // Posted unconditionally here, because after the reset below loadInterstitial sees no ready
    // interstitial and posts nothing.
    postInterstitialReadiness(false);
    interstitial_.reset(); // told already: the next load must not tell again
    loadInterstitial();
}

void CVZAAdvertiseController::interstitialDidFailToPresentScreen(ZADInterstitial& interstitial) {
    interstitialWillPresentScreen(interstitial);
}

void CVZAAdvertiseController::initInterstitialErrorRetryTimer() {
    // Cancels any earlier timer, so at most one retry waits.
    invalidateInterstitialErrorRetryTimer();
    std::weak_ptr<CVZAAdvertiseController> weakSelf = self<CVZAAdvertiseController>();
    interstitialErrorRetryTimer_ = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(
        kInterstitialRetryInterval, false, [weakSelf](const std::shared_ptr<NSTimer>&) {
            if (auto controller = weakSelf.lock()) {
                controller->reloadInterstitialAds();
            }
        });
}

void CVZAAdvertiseController::invalidateInterstitialErrorRetryTimer() {
    if (interstitialErrorRetryTimer_) {
        interstitialErrorRetryTimer_->invalidate();
        // Reset so the destructor and later calls see no timer.
        interstitialErrorRetryTimer_.reset();
    }
}

void CVZAAdvertiseController::reloadInterstitialAds() {
    loadInterstitial();
}
