/*
 * Implements the shared side of the ad placement controller. The installed controller and the
 * Configuration sit in function-local statics, which resetForTesting clears together at the
 * services reset stage. Subclasses call the protected DidLoad and DidFail callbacks when their
 * load overrides get results. Those callbacks set the containers and loaded flags that the achieve
 * methods read, and call whichever handler is stored at that moment.
 */
#include "services/advertise/CVAdvertiseController.h"

#include "platform/base/ProcessResets.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "services/ServicesResetStage.h"
#include "services/advertise/CVAdvertiseViewController.h"
#include "services/advertise/CVZAAdvertiseController.h"
#include "services/housebanner/CVProVersionBanner.h"

namespace {
std::shared_ptr<CVAdvertiseController>& installedController() {
    static std::shared_ptr<CVAdvertiseController> controller;
    return controller;
}

CVAdvertiseController::Configuration& configured() {
    static CVAdvertiseController::Configuration configuration;
    return configuration;
}
} // namespace

// The constructor reads this, so configure must run before shareInstance first creates the
// controller for the house banner to exist.
void CVAdvertiseController::configure(Configuration configuration) {
    configured() = std::move(configuration);
}

const CVAdvertiseController::Configuration& CVAdvertiseController::configuration() {
    return configured();
}

void CVAdvertiseController::resetForTesting() {
    installShareInstance(nullptr);
    configure({});
}

namespace {
const ProcessResets::Registration
    kCVAdvertiseControllerReset(kServicesResetStage, &CVAdvertiseController::resetForTesting);
} // namespace

std::shared_ptr<CVAdvertiseController> CVAdvertiseController::shareInstance() {
    auto& controller = installedController();
    if (!controller) {
        controller = CVZAAdvertiseController::init();
    }
    return controller;
}

void CVAdvertiseController::installShareInstance(
    std::shared_ptr<CVAdvertiseController> controller) {
    installedController() = std::move(controller);
}

CVAdvertiseController::CVAdvertiseController()
    : viewController_(CVAdvertiseViewController::init()) {
    const auto& configuration = configured();
    // Only whether the std::function is set is tested here; it is passed on uncalled, together
    // with the tap action.
    if (configuration.proAppId) {
        proVersionBanner_ = CVProVersionBanner::initWithProAppIdTapAction(
            configuration.proAppId, configuration.gotoBuyProVersion);
    }
}

std::shared_ptr<UIViewController> CVAdvertiseController::topMostController() {
    return UIViewController::topMostPresentedInApplicationWindow();
}

std::shared_ptr<UIView>
CVAdvertiseController::showInBannerView(const std::shared_ptr<UIView>& banner) {
    // On a 375-point screen with a 320×50 banner at y 10, the container is 375×50 at the origin,
    // and the banner's centre moves to (187.5, 35).
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
    const CGRect frame = banner->frame();
    auto container = UIView::initWithFrame(CGRectMake(0, 0, width, frame.size.height));
    // Centred across, kept where it was down: moved by its centre, its size untouched.
    banner->setCenter(CGPointMake(width * 0.5, CGRectGetMidY(frame)));
    banner->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                UIViewAutoresizingFlexibleRightMargin);
    container->addSubview(banner);
    showBannerView_ = container;
    return container;
}

void CVAdvertiseController::bannerViewDidLoad(const std::shared_ptr<UIView>& banner) {
    auto container = showInBannerView(banner);
    // Set after showInBannerView has stored the container, so a later achieveBannerView can hand
    // it straight out.
    isBannerViewLoaded_ = true;
    if (handler_) {
        handler_(container);
    }
}

void CVAdvertiseController::nativeExpressViewDidLoad(const std::shared_ptr<UIView>& adView,
                                                     CGSize size) {
    auto container = UIView::initWithFrame(CGRectMake(0, 0, size.width, size.height));
    container->setBackgroundColor(UIColor::clearColor());
    if (adView) {
        container->addSubview(adView);
    }
    nativeExpressAdView_ = container;
    isNativeExpressAdViewLoaded_ = true;
    if (nativeHandler_) {
        nativeHandler_(container);
    }
}

void CVAdvertiseController::bannerViewDidFail() {
    // After any banner has loaded, a failure leaves the shown one alone; without a paid edition
    // there is no fallback.
    if (isBannerViewLoaded_ || !proVersionBanner_) {
        return;
    }
    auto houseBanner =
        proVersionBanner_->bannerViewWithUpgradeProVersionForSize(CVProVersionBanner::bannerSize());
    if (houseBanner && handler_) {
        handler_(houseBanner);
    }
}

void CVAdvertiseController::initAdvertise() {
    loadBannerView();
    loadInterstitial();
    loadNativeExpressAdView();
    // The house banner's data is fetched only while it has no image yet, so repeated calls do not
    // reload it.
    if (proVersionBanner_ && !proVersionBanner_->proVersionImage()) {
        proVersionBanner_->loadProVersionData();
    }
}

void CVAdvertiseController::achieveBannerView(ViewHandler handler) {
    handler_ = std::move(handler);
    loadBannerView();
    // Even with a null handler, loadBannerView still runs; the stored handler is now cleared, so
    // later arrivals go to no one.
    if (!handler_) {
        return;
    }
    if (isBannerViewLoaded_) {
        handler_(showBannerView_);
    } else if (proVersionBanner_ && proVersionBanner_->proVersionBannerSuperView()) {
        handler_(proVersionBanner_->proVersionBannerSuperView());
    }
}

void CVAdvertiseController::achieveNativeExpressView(ViewHandler handler) {
    nativeHandler_ = std::move(handler);
    loadNativeExpressAdView();
    if (isNativeExpressAdViewLoaded_ && nativeHandler_) {
        nativeHandler_(nativeExpressAdView_);
    }
}
