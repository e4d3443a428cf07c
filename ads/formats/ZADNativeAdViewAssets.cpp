/*
 * Builds the view assets that a native ad format shares from one ad object of an answer, and
 * drives their loading through the ad's requested-asset bookkeeping. initWithDictionaryOptions
 * parses the "images" list and the attribution, and makes an empty overlay, once. loadAssetsForAd
 * later registers each image and the attribution with the ad, starts its load, and each completion
 * reports back to the ad under the same name. Completions hold only weak references, so a load
 * that finishes after the ad or these assets are gone changes nothing. Listed images that load are
 * appended to loadedImages_ in the order they complete, not in list order.
 */
#include "ads/formats/ZADNativeAdViewAssets.h"

#include "ads/core/ZADSlot.h"
#include "ads/formats/ZADNativeAd.h"
#include "ads/formats/ZADNativeAdAttribution.h"
#include "ads/formats/ZADNativeAdImage.h"
#include "ads/formats/ZADNativeAdImageAdLoaderOptions.h"
#include "ads/render/ZADAdView.h"
#include "ads/render/ZADOverlayView.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"

#include <cstdio>

namespace {

// "%p:%@": the image object's address and its URL text.
std::string listedImageAssetName(const ZADNativeAdImage& image) {
    // snprintf never writes past the 32 bytes, so at worst the text is cut short. The address
    // makes each listed image's asset name distinct per object, even when two entries share a URL.
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&image));
    return std::string(address) + ":" +
           (image.imageURL() ? image.imageURL()->absoluteString() : std::string("(null)"));
}

} // namespace

std::shared_ptr<ZADNativeAdViewAssets>
ZADNativeAdViewAssets::initWithDictionaryOptions(const PlistValue::Dictionary& ad,
                                                 const ZADAdLoading::Options& options) {
    auto assets = make<ZADNativeAdViewAssets>();
    std::shared_ptr<ZADNativeAdImageAdLoaderOptions> imageOptions;
    // Loader options are keyed by option class name. A missing entry, or one of another type,
    // leaves imageOptions null, and that counts as image loading enabled.
    if (const auto found = options.find(ZADNativeAdImageAdLoaderOptions::staticClassName());
        found != options.end()) {
        imageOptions = std::dynamic_pointer_cast<ZADNativeAdImageAdLoaderOptions>(found->second);
    }
    assets->imageLoadingDisabled_ = imageOptions && imageOptions->disableImageLoading();
    // A missing "images" key, or one that is not an array, leaves parsedImages_ empty. So does a
    // list that the image parser rejects by returning an empty optional.
    if (const auto found = ad.find("images"); found != ad.end()) {
        if (const auto* list = found->second.array()) {
            assets->parsedImages_ =
                ZADNativeAdImage::nativeAdImagesFromImageConfigurationArrayOptions(*list,
                                                                                   imageOptions)
                    .value_or(Images{});
        }
    }
    const auto attribution = ad.find("attribution");
    // An absent key passes a default-constructed PlistValue instead of skipping the attribution,
    // so the attribution's own handling of an empty value decides.
    assets->attribution_ = ZADNativeAdAttribution::initWithDictionary(
        attribution == ad.end() ? PlistValue() : attribution->second);
    assets->overlayView_ = ZADOverlayView::initWithFrame(CGRectZero);
    return assets;
}

std::shared_ptr<ZADNativeAdImage> ZADNativeAdViewAssets::imageForKey(const PlistValue::Dictionary& ad,
                                                                     const std::string& key) {
    const auto found = ad.find(key);
    // Null only for an absent key; otherwise whatever ZADNativeAdImage::initWithDictionary returns
    // for the value.
    return found == ad.end() ? nullptr : ZADNativeAdImage::initWithDictionary(found->second);
}

void ZADNativeAdViewAssets::slotDidChange(const std::shared_ptr<ZADSlot>& slot) {
    // A null slot, or an ad view that is not a ZADAdView, passes null and detaches the overlay.
    overlayView_->setAdView(slot ? std::dynamic_pointer_cast<ZADAdView>(slot->adView()) : nullptr);
}

void ZADNativeAdViewAssets::loadAssetsForAd(ZADNativeAd& ad, const std::string& imageName,
                                            const std::shared_ptr<ZADNativeAdImage>& image) {
    // With loading disabled, nothing is requested from the ad for images. Every parsed image
    // counts as loaded at once without being fetched, and the format's single image is neither
    // registered nor loaded.
    if (imageLoadingDisabled_) {
        loadedImages_ = parsedImages_;
    } else {
        if (image) {
            // listed=false: the single image is reported to the ad but never lands in
            // loadedImages_.
            loadImage(ad, imageName, image, false);
        }
        for (const auto& listed : parsedImages_) {
            loadImage(ad, listedImageAssetName(*listed), listed, true);
        }
    }
    // A null attribution, for example after setAttribution(nullptr), registers and loads nothing
    // here.
    if (attribution_) {
        ad.addAssetWithNameToRequestedAssets(kAttributionAssetName);
        attribution_->loadAssetsWithCompletionHandler(
            [weakAd = ad.weakSelf<ZADNativeAd>()](const std::shared_ptr<NSError>& error) {
                if (auto ad = weakAd.lock()) {
                    error ? ad->failedToLoadAssetWithName(kAttributionAssetName)
                          : ad->finishedLoadingAssetWithName(kAttributionAssetName);
                }
            });
    }
}

void ZADNativeAdViewAssets::loadImage(ZADNativeAd& ad, const std::string& name,
                                      const std::shared_ptr<ZADNativeAdImage>& image, bool listed) {
    // The name is registered before the load starts, so the ad already has it among its requested
    // assets when any completion reports it.
    ad.addAssetWithNameToRequestedAssets(name);
    image->loadImageWithCompletionHandler(
        [weakAd = ad.weakSelf<ZADNativeAd>(), weakAssets = weakSelf<ZADNativeAdViewAssets>(), name,
         image, listed](const std::shared_ptr<NSError>& error) {
            auto ad = weakAd.lock();
            auto assets = weakAssets.lock();
            // Both owners must still exist; otherwise the result is dropped unreported.
            if (!ad || !assets) {
                return;
            }
            // A failed image is reported by name and is never added to loadedImages_.
            if (error) {
                ad->failedToLoadAssetWithName(name);
                return;
            }
            if (listed) {
                assets->loadedImages_.push_back(image);
            }
            ad->finishedLoadingAssetWithName(name);
        });
}
