/*
 * Turns a network's native ad into a JSON assets document and shows it through an HTML template
 * loaded into a web view of its own. getAdFromAdapterWithType asks through an inner native
 * connector, which setUpAdapter creates with the same adapter, manager and loader configuration.
 * adapterDidReceiveMediatedNativeAd builds and writes the document, then
 * loadNativeExpressHTMLTemplateForMediatedNativeAd creates the view and arms a timeout timer. The
 * template delegate's finish call posts the document to the page and delivers the view; a load
 * failure or the timer firing stops the page and reports failure. The weakly held timer doubles as
 * the is-loading flag, so only the first end of a load counts.
 */
#include "ads/formats/native/ZADMAdNetworkConnectorNativeExpressAd.h"

#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/base/NSTimer+ZADWeakTargetAdditions.h"
#include "ads/base/ZADInvalidateTimerOnMainThread.h"
#include "ads/base/ZADStringFromDouble.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADMediationAdLoaderConfiguration.h"
#include "ads/core/public/ZADAdSize.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/formats/native/ZADNativeExpressTemplateAdViewDelegate.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMAdNetworkConnectorNativeAd.h"
#include "ads/mediation/ZADMediatedNativeAdProtocol.h"
#include "ads/mediation/ZADMediatedNativeAppInstallAd.h"
#include "ads/mediation/ZADMediatedNativeContentAd.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSURL.h"

namespace {

// The URL text of an image that is a native ad image with a URL.
std::optional<std::string> imageURLText(const std::shared_ptr<NSObject>& object) {
    // An object that is not a native ad image, or an image without a URL, gives nothing, so it is
    // left out of the icon, logo and image entries.
    const auto image = std::dynamic_pointer_cast<ZADNativeAdImage>(object);
    if (!image || !image->imageURL()) {
        return std::nullopt;
    }
    return image->imageURL()->absoluteString();
}

void setIfPresent(PlistValue::Dictionary& assets, const char* key,
                  const std::optional<std::string>& value) {
    if (value) {
        assets[key] = *value;
    }
}

// The assets both formats share, the content ad's winning when the ad is of both.
template <class Format> void addSharedAssets(PlistValue::Dictionary& assets, const Format& ad) {
    setIfPresent(assets, "headline", ad.headline());
    setIfPresent(assets, "body", ad.body());
    setIfPresent(assets, "call_to_action", ad.callToAction());
    PlistValue::Array images;
    for (const auto& image : ad.images()) {
        if (auto text = imageURLText(image)) {
            images.emplace_back(*text);
        }
    }
    // An ad with no usable image URLs gets no images key at all, not an empty array.
    if (!images.empty()) {
        assets["images"] = std::move(images);
    }
}

// A network's star rating when it gives one; the engine's own app-install ad says 0 for
// none.
std::optional<double> starRatingOf(const ZADMediatedNativeAppInstallAd& ad) {
    return ad.starRating();
}
std::optional<double> starRatingOf(const ZADNativeAppInstallAd& ad) {
    return ad.starRating() > 0 ? std::optional<double>(ad.starRating()) : std::nullopt;
}

std::optional<PlistValue::Dictionary> extrasOf(const ZADMediatedNativeAdProtocol& ad) {
    return ad.extraAssets();
}
std::optional<PlistValue::Dictionary> extrasOf(const ZADNativeAd& ad) {
    return ad.extraAssets();
}

// The assets of an ad of either format or both (a network's ad may be both), a network's
// or the engine's own; nothing when it gives none of its format's own assets.
template <class AppInstall, class Content>
std::optional<PlistValue::Dictionary> formatAssets(const AppInstall* appInstall,
                                                   const Content* content) {
    // Only the format-specific keys decide whether the ad has assets. An ad with just a headline,
    // body or images gives nothing. A content ad with only an advertiser passes, and its headline,
    // body and images are then added.
    PlistValue::Dictionary assets;
    if (appInstall) {
        setIfPresent(assets, "icon", imageURLText(appInstall->icon()));
        if (const auto rating = starRatingOf(*appInstall)) {
            assets["star_rating"] = ZADStringFromDouble(*rating);
        }
        setIfPresent(assets, "store", appInstall->store());
        setIfPresent(assets, "price", appInstall->price());
    }
    if (content) {
        // For an ad of both formats, a content logo overwrites the app-install icon set just
        // above.
        setIfPresent(assets, "icon", imageURLText(content->logo()));
        setIfPresent(assets, "advertiser", content->advertiser());
    }
    if (assets.empty()) {
        return std::nullopt;
    }
    // Extras come from the app-install side whenever the ad has one; an empty extras dictionary is
    // left out.
    if (auto extras = appInstall ? extrasOf(*appInstall) : extrasOf(*content);
        extras && !extras->empty()) {
        assets["extras"] = std::move(*extras);
    }
    if (appInstall) {
        addSharedAssets(assets, *appInstall);
    }
    if (content) {
        addSharedAssets(assets, *content);
    }
    return assets;
}

} // namespace

std::shared_ptr<ZADMAdNetworkConnectorNativeExpressAd>
ZADMAdNetworkConnectorNativeExpressAd::alloc() {
    return make<ZADMAdNetworkConnectorNativeExpressAd>();
}

ZADMAdNetworkConnectorNativeExpressAd::~ZADMAdNetworkConnectorNativeExpressAd() {
    stopTemplateLoadTimer();
}

void ZADMAdNetworkConnectorNativeExpressAd::setUpAdapter() {
    // The inner connector is created after the base has set up the adapter, so it can share that
    // adapter. It also gets the loader configuration and manager this connector already holds.
    ZADMAdNetworkConnector::setUpAdapter();
    nativeAdConnector_ = ZADMAdNetworkConnectorNativeAd::alloc();
    nativeAdConnector_->initWithConfigNetworkConfig(mediationConfig(), networkConfig());
    nativeAdConnector_->setAdapter(adapter());
    nativeAdConnector_->setAdLoaderConfiguration(adLoaderConfiguration_);
    nativeAdConnector_->setAdManager(adManager());
}

void ZADMAdNetworkConnectorNativeExpressAd::setAdManager(std::weak_ptr<ZADMAdManager> manager) {
    // Forwarded so the inner connector stays in step when the manager changes after set-up; before
    // setUpAdapter only the base keeps it.
    if (nativeAdConnector_) {
        nativeAdConnector_->setAdManager(manager);
    }
    ZADMAdNetworkConnector::setAdManager(std::move(manager));
}

void ZADMAdNetworkConnectorNativeExpressAd::setAdLoaderConfiguration(
    std::shared_ptr<ZADMediationAdLoaderConfiguration> configuration) {
    // Kept here as well, so setUpAdapter can pass on a configuration that was set before the inner
    // connector existed.
    if (nativeAdConnector_) {
        nativeAdConnector_->setAdLoaderConfiguration(configuration);
    }
    adLoaderConfiguration_ = std::move(configuration);
}

void ZADMAdNetworkConnectorNativeExpressAd::getAdFromAdapterWithType(
    const std::shared_ptr<ZADAdType>& adType) {
    adType_ = adType;
    // Without an adapter or an inner connector, the base's own request path runs.
    if (!adapter() || !nativeAdConnector_) {
        ZADMAdNetworkConnector::getAdFromAdapterWithType(adType);
    } else if (auto refusal = nativeAdConnector_->nativeRequestRefusal()) {
        // Failed here, not by the inner connector, whose failure the manager would not
        // take as this attempt's.
        failRequestWithMessage(*refusal);
    } else {
        nativeAdConnector_->getAdFromAdapterWithType(adType);
    }
}

void ZADMAdNetworkConnectorNativeExpressAd::adapterDidReceiveMediatedNativeAd(
    ZADMAdNetworkAdapter& adapter, const std::shared_ptr<NSObject>& ad) {
    // Calls from an adapter that is not this connector's are ignored.
    if (!matches(adapter)) {
        return;
    }
    // A null ad, an ad with no format assets, a document that cannot be written, or JSON longer
    // than kMaximumAssetsLength all leave templateAssets_ empty and fail with the assets error.
    // For example, 64 * 1024 = 65536 bytes passes, while 65537 fails. The written, pretty-printed
    // text is only kept for templateAssets(); the page is sent the document itself.
    templateDocument_ = ad ? assetsDocumentFromMediatedNativeAd(*ad) : std::nullopt;
    templateAssets_.reset();
    if (templateDocument_) {
        auto json = ZADJSONAdditions::zad_JSONStringPretty(*templateDocument_, true);
        if (!json.hasError() && json.value().size() <= kMaximumAssetsLength) {
            templateAssets_ = std::move(json).value();
        }
    }
    if (!templateAssets_) {
        reportFailureToManager(NSError::errorWithDomainCodeUserInfo(
            kAssetsErrorDomain, 0, {{NSLocalizedDescriptionKey, PlistValue(kAssetsErrorMessage)}}));
        return;
    }
    loadNativeExpressHTMLTemplateForMediatedNativeAd();
}

std::optional<PlistValue::Dictionary>
ZADMAdNetworkConnectorNativeExpressAd::assetsDocumentFromMediatedNativeAd(
    const NSObject& ad) const {
    // The engine's own ad types are checked first. Only an ad that is neither is read through the
    // mediated types, so the two pairs are never mixed.
    const auto* ownAppInstall = dynamic_cast<const ZADNativeAppInstallAd*>(&ad);
    const auto* ownContent = dynamic_cast<const ZADNativeContentAd*>(&ad);
    auto assets = ownAppInstall || ownContent
                      ? formatAssets(ownAppInstall, ownContent)
                      : formatAssets(dynamic_cast<const ZADMediatedNativeAppInstallAd*>(&ad),
                                     dynamic_cast<const ZADMediatedNativeContentAd*>(&ad));
    if (!assets) {
        return std::nullopt;
    }
    PlistValue::Dictionary document{{"assets", std::move(*assets)}};
    // template_id is added only when the network entry exists and gives template IDs; otherwise
    // the key is absent.
    if (const auto& templateIDs =
            networkConfig() ? networkConfig()->nativeExpressTemplateIDs() : std::nullopt) {
        document["template_id"] = *templateIDs;
    }
    return ZADJSONAdditions::zad_JSONSafeDictionary(document);
}

void ZADMAdNetworkConnectorNativeExpressAd::loadNativeExpressHTMLTemplateForMediatedNativeAd() {
    // Any earlier timer is stopped first, so only the newest template's timeout can fail the
    // attempt.
    stopTemplateLoadTimer();
    // One delegate serves every page of this connector's, so a delivered page keeps it
    // while a later ad's template loads.
    if (!templateDelegate_) {
        templateDelegate_ = ZADNativeExpressTemplateAdViewDelegate::initWithConnector(
            self<ZADMAdNetworkConnectorNativeExpressAd>());
    }
    // At the ad's size from the start: the page lays out and paints at the size it is shown.
    templateAdView_ = ZADAdView::initWithFrame(
        adType_ ? CGRect{CGPointZero, ZADAdSizeGetCGSize(adType_->adSize())} : CGRectZero);
    templateAdView_->setDelegate(templateDelegate_);
    // The run loop owns the timer; it holds this connector weakly.
    templateLoadTimer_ =
        ZADWeakTargetAdditions::zad_scheduledTimerWithTimeIntervalRepeatsToleranceBlock(
            kTemplateLoadTimeout, false, 0,
            [weak = weakSelf<ZADMAdNetworkConnectorNativeExpressAd>()](
                const std::shared_ptr<NSTimer>&) {
                if (auto self = weak.lock()) {
                    self->failTemplateLoad(ZADRequestError::errorWithCodeCustomMessage(
                        ZADRequestError::Timeout, kTemplateTimedOutMessage));
                }
            });
    const auto& entry = networkConfig();
    const auto baseURL = entry->nativeExpressAdBaseURL()
                             ? NSURL::URLWithString(*entry->nativeExpressAdBaseURL())
                             : nullptr;
    // With no base URL the page loads without one; with no template, an empty string is loaded.
    templateAdView_->loadHTMLStringBaseURL(entry->nativeExpressHTMLTemplate().value_or(""),
                                           baseURL);
}

void ZADMAdNetworkConnectorNativeExpressAd::templateAdViewDidFinishLoad(ZADAdView& adView) {
    // Only the current template's view counts, and only while its timer is still held. A finish
    // after a timeout, after a failure, or from the page's own later navigations is ignored.
    if (&adView != templateAdView_.get() || !isLoadingTemplate()) {
        return;
    }
    // Stopping first turns isLoadingTemplate false, so a repeated finish cannot post or deliver
    // twice; the page gets its document before the view reaches the manager.
    stopTemplateLoadTimer();
    templateAdView_->postJSNotificationUserInfo(kAssetsMessage, templateDocument_);
    rearmClick();
    deliverAdViewToManager(templateAdView_);
}

void ZADMAdNetworkConnectorNativeExpressAd::templateAdViewDidFailLoadWithError(
    ZADAdView& adView, const std::shared_ptr<NSError>& error) {
    if (&adView == templateAdView_.get() && isLoadingTemplate()) {
        // A failure reported without an error becomes a NetworkError request error with an empty
        // message.
        failTemplateLoad(error ? error
                               : ZADRequestError::errorWithCodeCustomMessage(
                                     ZADRequestError::NetworkError, std::string()));
    }
}

void ZADMAdNetworkConnectorNativeExpressAd::failTemplateLoad(
    const std::shared_ptr<NSError>& error) {
    stopTemplateLoadTimer();
    auto keepAlive = self<ZADMAdNetworkConnectorNativeExpressAd>(); // the manager may drop it
    // The page loses its delegate and stops before the report, so it sends no further load calls
    // to this connector.
    if (auto page = std::exchange(templateAdView_, nullptr)) {
        page->clearDelegate();
        page->stopLoading();
    }
    reportFailureToManager(error);
}

void ZADMAdNetworkConnectorNativeExpressAd::stopTemplateLoadTimer() {
    // Clearing the weak pointer is what turns isLoadingTemplate false from here on; with no timer
    // the lock just gives null.
    ZADInvalidateTimerOnMainThread(templateLoadTimer_.lock());
    templateLoadTimer_.reset();
}
