/*
 * Wraps a banner view in a shell view that makes native express requests. Every initialiser ends
 * in commonInitWithBannerView, which makes the shell the banner's delegate and its slot's
 * ad-response delegate, then adds the banner inside it. loadRequest copies the request, adds video
 * configurations, marks it native express and hands it to the banner. The banner's callbacks are
 * passed on to the shell's own delegate, and video start-muted is applied on each received ad. For
 * mediated answers, the shell names the native express connector and builds loader configurations
 * from each network entry's template IDs and options.
 */
#include "ads/formats/public/ZADNativeExpressAdView.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADMediationAdLoaderConfiguration.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/UIView+ZADMobileAdsAdditions.h"
#include "ads/formats/native/ZADAdConfiguration.h"
#include "ads/formats/native/ZADMAdNetworkConnectorNativeExpressAd.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADNativeAdImageAdLoaderOptions.h"
#include "ads/formats/public/ZADNativeExpressAdViewDelegate.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/render/public/ZADVideoController.h"
#include "ads/render/public/ZADVideoOptions.h"
#include "platform/base/Check.h"
#include "platform/dispatch/dispatch.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/WeakAction.h"

// Initialisers: each makes the banner as the banner's own initialiser of that name would,
// and the shell takes the banner's frame.

std::shared_ptr<ZADNativeExpressAdView>
ZADNativeExpressAdView::initWithBannerView(const std::shared_ptr<ZADBannerView>& bannerView) {
    auto view = NSObject::make<ZADNativeExpressAdView>();
    // Runs after make, because it hands out the shell's own pointer as the delegate.
    view->commonInitWithBannerView(bannerView);
    return view;
}

std::shared_ptr<ZADNativeExpressAdView>
ZADNativeExpressAdView::initWithFrameAdSize(const CGRect& frame, ZADAdSize adSize) {
    return initWithBannerView(ZADBannerView::initWithFrameAdSize(frame, adSize));
}

std::shared_ptr<ZADNativeExpressAdView> ZADNativeExpressAdView::initWithAdSize(ZADAdSize adSize) {
    return initWithFrameAdSize(CGRectZero, adSize);
}

std::shared_ptr<ZADNativeExpressAdView>
ZADNativeExpressAdView::initWithAdSizeOrigin(ZADAdSize adSize, const CGPoint& origin) {
    // Only the origin is replaced; the size stays what the banner chose for adSize.
    auto view = initWithAdSize(adSize);
    CGRect frame = view->frame();
    frame.origin = origin;
    view->setFrame(frame);
    return view;
}

std::shared_ptr<ZADNativeExpressAdView> ZADNativeExpressAdView::initWithFrame(const CGRect& frame) {
    // The ad size is derived from the frame's size through ZADAdSizeMakeFromSize.
    return initWithFrameAdSize(frame, ZADAdSizeMakeFromSize(frame.size));
}

void ZADNativeExpressAdView::commonInitWithBannerView(
    const std::shared_ptr<ZADBannerView>& bannerView) {
    setFrame(bannerView->frame());
    // Clear and clipped, so only the banner shows, and none of it beyond the shell's bounds.
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);
    bannerView_ = bannerView;
    const auto shell = self<ZADNativeExpressAdView>();
    bannerView_->setDelegate(std::static_pointer_cast<ZADBannerViewDelegate>(shell));
    // The shell, not the banner, judges the answers the banner's slot gets.
    bannerView_->slot()->setAdResponseDelegate(
        std::static_pointer_cast<ZADSlotAdResponseDelegate>(shell));
    // The banner must be a subview before zad_fillSuperview, which acts on its superview.
    addSubview(bannerView_);
    ZADMobileAdsAdditions::zad_fillSuperview(bannerView_);
}

// Loading and options.

void ZADNativeExpressAdView::loadRequest(const std::shared_ptr<ZADRequest>& request) {
    // Without a request of the application's, a default one: a load of no request at all
    // would go out unmarked and bring a banner into the native express view.
    auto copy = request ? request->copy() : ZADRequest::request();
    // When video options are set, their request parameters become the copy's ad configurations.
    if (const auto video = videoOptions()) {
        copy = copy->copy();
        copy->setAdConfigurations(video->requestParameters());
    }
    // Set on the copy, so the application's request object is not modified here.
    copy->setNativeExpressEnabled(true);
    bannerView_->loadRequest(copy);
}

void ZADNativeExpressAdView::setAdOptions(const std::vector<std::shared_ptr<NSObject>>& options) {
    // Each call replaces the earlier configuration; video options are read from it at the next
    // load and the next received ad.
    adConfiguration_ = ZADAdConfiguration::initWithOptions(options);
}

std::shared_ptr<ZADVideoOptions> ZADNativeExpressAdView::videoOptions() const {
    return adConfiguration_ ? adConfiguration_->optionOfClass<ZADVideoOptions>() : nullptr;
}

void ZADNativeExpressAdView::processAdOptions() {
    const auto video = videoOptions();
    if (const auto controller = videoController()) {
        // Without video options, start-muted is set false; without a controller, nothing is set.
        controller->setStartMuted(video && video->startMuted());
    }
}

// The banner's properties.

const std::string& ZADNativeExpressAdView::adUnitID() const {
    // These properties live on the banner; the shell stores none of them.
    return bannerView_->adUnitID();
}

void ZADNativeExpressAdView::setAdUnitID(std::string adUnitID) {
    bannerView_->setAdUnitID(std::move(adUnitID));
}

std::shared_ptr<UIViewController> ZADNativeExpressAdView::rootViewController() const {
    return bannerView_->rootViewController();
}

void ZADNativeExpressAdView::setRootViewController(
    const std::shared_ptr<UIViewController>& controller) {
    bannerView_->setRootViewController(controller);
}

ZADAdSize ZADNativeExpressAdView::adSize() const {
    return bannerView_->adSize();
}

void ZADNativeExpressAdView::setAdSize(ZADAdSize adSize) {
    bannerView_->setAdSize(adSize);
}

void ZADNativeExpressAdView::setAutoloadEnabled(bool enabled) {
    // Each autoload goes through loadRequest(nullptr), so it gets a fresh default request; the
    // weak call does nothing once the shell is gone.
    autoload_.setEnabled(enabled,
                         weakCall(weakSelf<ZADNativeExpressAdView>(),
                                  [](ZADNativeExpressAdView& self) { self.loadRequest(nullptr); }));
}

std::shared_ptr<ZADVideoController> ZADNativeExpressAdView::videoController() const {
    return bannerView_->videoController();
}

// The banner's callbacks (the banner makes them on the main thread).

void ZADNativeExpressAdView::adViewDidReceiveAd(ZADBannerView&) {
    DCHECK_ON_MAIN_THREAD();
    // Options apply before the delegate hears of the ad, so its handler finds start-muted already
    // set.
    processAdOptions();
    if (const auto listener = delegate()) {
        listener->nativeExpressAdViewDidReceiveAd(*this);
    }
}

void ZADNativeExpressAdView::adViewDidFailToReceiveAdWithError(
    ZADBannerView&, const std::shared_ptr<NSError>& error) {
    DCHECK_ON_MAIN_THREAD();
    // Each callback is dropped when no delegate is set.
    if (const auto listener = delegate()) {
        listener->nativeExpressAdViewDidFailToReceiveAdWithError(*this, error);
    }
}

void ZADNativeExpressAdView::adViewWillPresentScreen(ZADBannerView&) {
    DCHECK_ON_MAIN_THREAD();
    if (const auto listener = delegate()) {
        listener->nativeExpressAdViewWillPresentScreen(*this);
    }
}

void ZADNativeExpressAdView::adViewWillDismissScreen(ZADBannerView&) {
    DCHECK_ON_MAIN_THREAD();
    if (const auto listener = delegate()) {
        listener->nativeExpressAdViewWillDismissScreen(*this);
    }
}

void ZADNativeExpressAdView::adViewDidDismissScreen(ZADBannerView&) {
    DCHECK_ON_MAIN_THREAD();
    if (const auto listener = delegate()) {
        listener->nativeExpressAdViewDidDismissScreen(*this);
    }
}

void ZADNativeExpressAdView::adViewWillLeaveApplication(ZADBannerView&) {
    DCHECK_ON_MAIN_THREAD();
    if (const auto listener = delegate()) {
        listener->nativeExpressAdViewWillLeaveApplication(*this);
    }
}

bool ZADNativeExpressAdView::slotShouldProcessAdResponseError(ZADSlotControl&,
                                                              const std::shared_ptr<ZADAd>&,
                                                              std::shared_ptr<NSError>&) {
    // Every non-mediated response error goes on to processing.
    return true;
}

bool ZADNativeExpressAdView::slotShouldProcessMediatedAdResponseError(
    ZADSlotControl&, const std::shared_ptr<ZADAd>& ad, std::shared_ptr<NSError>&) {
    // Makes the shell the mediated ad's mediation delegate; a null ad is let through without it.
    if (ad) {
        ad->setMediationDelegate(
            std::static_pointer_cast<ZADAdMediationDelegate>(self<ZADNativeExpressAdView>()));
    }
    return true;
}

std::string ZADNativeExpressAdView::connectorClassForAd(const ZADAd&) {
    return ZADMAdNetworkConnectorNativeExpressAd::staticClassName();
}

std::shared_ptr<ZADMediationAdLoaderConfiguration>
ZADNativeExpressAdView::adLoaderConfigurationForAdNetworkConfiguration(
    const ZADAd&, const std::shared_ptr<NSObject>& networkConfiguration) {
    // A network configuration of another class gives no loader configuration.
    const auto entry = std::dynamic_pointer_cast<ZADMAdNetworkConfig>(networkConfiguration);
    if (!entry) {
        return nullptr;
    }
    std::vector<std::string> adTypes;
    // Strings are kept and integers become decimal text (7 gives "7"); reals and other types are
    // dropped.
    for (const auto& templateID : entry->nativeExpressTemplateIDs().value_or(PlistValue::Array{})) {
        if (const auto* text = templateID.string()) {
            adTypes.push_back(*text);
        } else if (templateID.type() == PlistValue::Type::Integer) {
            adTypes.push_back(std::to_string(templateID.integerValue()));
        }
    }
    // Image loading is disabled for these loaders, and only multiple images and orientation come
    // from the entry's options.
    auto imageOptions = ZADNativeAdImageAdLoaderOptions::init();
    imageOptions->setDisableImageLoading(true);
    const auto loaderOptions =
        entry->nativeExpressAdLoaderOptions().value_or(PlistValue::Dictionary{});
    if (const auto multiple = loaderOptions.find("multiple_images");
        multiple != loaderOptions.end()) {
        imageOptions->setShouldRequestMultipleImages(multiple->second.boolValue());
    }
    // A non-string orientation, or any other value, leaves the preference unset.
    if (const auto orientation = loaderOptions.find("native_image_orientation");
        orientation != loaderOptions.end() && orientation->second.string()) {
        // "horizonal" is the server's own spelling; "landscape" means nothing here.
        if (*orientation->second.string() == "portrait") {
            imageOptions->setPreferredImageOrientation(
                ZADNativeAdImageAdLoaderOptions::kOrientationPortrait);
        } else if (*orientation->second.string() == "horizonal") {
            imageOptions->setPreferredImageOrientation(
                ZADNativeAdImageAdLoaderOptions::kOrientationLandscape);
        }
    }
    // imageOptions is the only option passed to the mediation loader.
    return ZADMediationAdLoaderConfiguration::initWithAdTypesOptions(std::move(adTypes),
                                                                     {imageOptions});
}
