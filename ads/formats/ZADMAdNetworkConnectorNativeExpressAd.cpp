/*
 * The connector asks through an inner native connector that shares its adapter, manager and loader
 * configuration. Setters forward to the inner connector once it exists, and setUpAdapter creates
 * it and copies the current values. A delivered native ad becomes JSON through
 * assetsFromMediatedNativeAd. A failure to write the JSON is reported to the manager; otherwise
 * the entry's HTML template is loaded into a fresh ad view.
 */
#include "ads/formats/ZADMAdNetworkConnectorNativeExpressAd.h"

#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/base/ZADStringFromDouble.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADMediationAdLoaderConfiguration.h"
#include "ads/formats/ZADNativeAdImage.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMAdNetworkConnectorNativeAd.h"
#include "ads/mediation/ZADMediatedNativeAdProtocol.h"
#include "ads/mediation/ZADMediatedNativeAppInstallAd.h"
#include "ads/mediation/ZADMediatedNativeContentAd.h"
#include "ads/render/ZADAdView.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"

namespace {

// The URL text of an image that is a native ad image with a URL.
std::optional<std::string> imageURLText(const std::shared_ptr<NSObject>& object) {
    // Objects of other types, and images without a URL, give nothing.
    const auto image = std::dynamic_pointer_cast<ZADNativeAdImage>(object);
    if (!image || !image->imageURL()) {
        return std::nullopt;
    }
    return image->imageURL()->absoluteString();
}

void setIfPresent(PlistValue::Dictionary& assets, const char* key, const std::optional<std::string>& value) {
    // An absent value leaves the key out rather than writing an empty one.
    if (value) {
        assets[key] = *value;
    }
}

// The assets both formats share, the content ad's winning when the ad is of both.
template <class Format> void addSharedAssets(PlistValue::Dictionary& assets, const Format& ad) {
    // Later calls overwrite earlier ones: with the app-install ad added first, a content ad's
    // values win on the shared keys.
    setIfPresent(assets, "headline", ad.headline());
    setIfPresent(assets, "body", ad.body());
    setIfPresent(assets, "call_to_action", ad.callToAction());
    PlistValue::Array images;
    for (const auto& image : ad.images()) {
        if (auto text = imageURLText(image)) {
            images.emplace_back(*text);
        }
    }
    // No usable image URLs leaves out "images" entirely.
    if (!images.empty()) {
        assets["images"] = std::move(images);
    }
}

} // namespace

std::shared_ptr<ZADMAdNetworkConnectorNativeExpressAd> ZADMAdNetworkConnectorNativeExpressAd::alloc() {
    return make<ZADMAdNetworkConnectorNativeExpressAd>();
}

void ZADMAdNetworkConnectorNativeExpressAd::setUpAdapter() {
    // The base comes first because the inner connector copies the adapter, configuration and
    // manager the base has by then.
    ZADMAdNetworkConnector::setUpAdapter();
    nativeAdConnector_ = ZADMAdNetworkConnectorNativeAd::alloc();
    nativeAdConnector_->initWithConfigNetworkConfig(mediationConfig(), networkConfig());
    nativeAdConnector_->setAdapter(adapter());
    // A configuration set before set-up was only kept in adLoaderConfiguration_; it reaches the
    // inner connector here.
    nativeAdConnector_->setAdLoaderConfiguration(adLoaderConfiguration_);
    nativeAdConnector_->setAdManager(adManager());
}

void ZADMAdNetworkConnectorNativeExpressAd::setAdManager(std::weak_ptr<ZADMAdManager> manager) {
    // Before set-up there is no inner connector; setUpAdapter later copies adManager() to it.
    if (nativeAdConnector_) {
        nativeAdConnector_->setAdManager(manager);
    }
    ZADMAdNetworkConnector::setAdManager(std::move(manager));
}

void ZADMAdNetworkConnectorNativeExpressAd::setAdLoaderConfiguration(
    std::shared_ptr<ZADMediationAdLoaderConfiguration> configuration) {
    if (nativeAdConnector_) {
        nativeAdConnector_->setAdLoaderConfiguration(configuration);
    }
    adLoaderConfiguration_ = std::move(configuration);
}

void ZADMAdNetworkConnectorNativeExpressAd::getAdFromAdapterWithType(const std::shared_ptr<ZADAdType>& adType) {
    // Kept on every path, including the failing ones.
    adType_ = adType;
    // With no adapter or no inner connector, the base's plain request path is used.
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
    // Callbacks from an adapter other than this connector's are ignored.
    if (!matches(adapter)) {
        return;
    }
    // A null ad gives no assets and so takes the failure path.
    templateAssets_ = ad ? assetsFromMediatedNativeAd(*ad) : std::nullopt;
    if (!templateAssets_) {
        reportFailureToManager(NSError::errorWithDomainCodeUserInfo(
            kAssetsErrorDomain, 0, {{NSLocalizedDescriptionKey, PlistValue(kAssetsErrorMessage)}}));
        return;
    }
    loadNativeExpressHTMLTemplateForMediatedNativeAd();
}

std::optional<std::string>
ZADMAdNetworkConnectorNativeExpressAd::assetsFromMediatedNativeAd(const NSObject& ad) const {
    PlistValue::Dictionary assets;
    const auto* appInstall = dynamic_cast<const ZADMediatedNativeAppInstallAd*>(&ad);
    // Both casts are tried because one object may be of both formats.
    const auto* content = dynamic_cast<const ZADMediatedNativeContentAd*>(&ad);
    if (appInstall) {
        setIfPresent(assets, "icon", imageURLText(appInstall->icon()));
        if (const auto rating = appInstall->starRating()) {
            // Stored as text: the rating goes through ZADStringFromDouble.
            assets["star_rating"] = ZADStringFromDouble(*rating);
        }
        setIfPresent(assets, "store", appInstall->store());
        setIfPresent(assets, "price", appInstall->price());
    }
    if (content) {
        setIfPresent(assets, "icon", imageURLText(content->logo()));
        setIfPresent(assets, "advertiser", content->advertiser());
    }
    // Only format-specific assets count here: an app-install ad with a headline but no icon,
    // rating, store or price gives nothing.
    if (assets.empty()) {
        return std::nullopt;
    }
    // A non-empty assets dictionary means at least one cast succeeded, so common is not null.
    const auto* common = appInstall ? static_cast<const ZADMediatedNativeAdProtocol*>(appInstall)
                                    : static_cast<const ZADMediatedNativeAdProtocol*>(content);
    if (auto extras = common->extraAssets(); extras && !extras->empty()) {
        // Extras are added only when non-empty.
        assets["extras"] = *extras;
    }
    if (appInstall) {
        addSharedAssets(assets, *appInstall);
    }
    if (content) {
        addSharedAssets(assets, *content);
    }
    PlistValue::Dictionary document{{"assets", std::move(assets)}};
    if (const auto& templateIDs = networkConfig() ? networkConfig()->nativeExpressTemplateIDs() : std::nullopt) {
        // "template_id" is written only when the network entry has template IDs.
        document["template_id"] = *templateIDs;
    }
    auto json = ZADJSONAdditions::zad_JSONStringPretty(ZADJSONAdditions::zad_JSONSafeDictionary(document), true);
    // A JSON error gives nothing, which the caller reports as the assets error.
    return json.hasError() ? std::nullopt : std::optional(json.value());
}

void ZADMAdNetworkConnectorNativeExpressAd::loadNativeExpressHTMLTemplateForMediatedNativeAd() {
    // A new view each time, replacing the previous template's.
    templateAdView_ = ZADAdView::initWithFrame(CGRectZero);
    const auto& entry = networkConfig();
    // Without a base URL in the entry, the template loads with a null base URL.
    const auto baseURL = entry->nativeExpressAdBaseURL()
                             ? NSURL::URLWithString(*entry->nativeExpressAdBaseURL())
                             : nullptr;
    // An entry with no HTML template loads an empty string.
    templateAdView_->loadHTMLStringBaseURL(entry->nativeExpressHTMLTemplate().value_or(""), baseURL);
}
