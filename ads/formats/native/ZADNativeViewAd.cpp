/*
 * Sets up and loads the assets shared by the two native view formats. An ad from an answer is set
 * up from its dictionary and the loader's options: the parsed image list, the attribution badge
 * and an overlay view. A mediated ad takes its images as given, with image loading turned off.
 * Asset loading runs through the base's bookkeeping: each image or badge is added to the requested
 * assets by name, then reported finished or failed by its own completion. Only list images that
 * finished loading enter `images`, in the order their loads end.
 */
#include "ads/formats/native/ZADNativeViewAd.h"

#include "ads/core/slot/ZADSlotControl.h"
#include "ads/formats/native/ZADNativeAdAttribution.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/formats/public/ZADNativeAdImageAdLoaderOptions.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/overlays/ZADOverlayView.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"

#include <cstdio>

namespace {

// "%p:%@": the image object's address and its URL text.
std::string listedImageAssetName(const ZADNativeAdImage& image) {
    // The address makes each name distinct, so two list images with the same URL still get two
    // asset names, differing in the address part.
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&image));
    return std::string(address) + ":" +
           (image.imageURL() ? image.imageURL()->absoluteString() : std::string("(null)"));
}

} // namespace

void ZADNativeViewAd::setUpWithDictionaryOptions(const PlistValue::Dictionary& ad,
                                                 const Options& options) {
    initWithDictionary(ad);
    // Options are keyed by class name; a missing entry, or one of another type, leaves image
    // loading on and parses the list with no image options.
    std::shared_ptr<ZADNativeAdImageAdLoaderOptions> imageOptions;
    if (const auto found = options.find(ZADNativeAdImageAdLoaderOptions::staticClassName());
        found != options.end()) {
        imageOptions = std::dynamic_pointer_cast<ZADNativeAdImageAdLoaderOptions>(found->second);
    }
    imageLoadingDisabled_ = imageOptions && imageOptions->disableImageLoading();
    if (const auto found = ad.find("images"); found != ad.end()) {
        // A non-array "images" value is ignored, and a failed parse (an empty optional) gives no
        // images at all rather than part of the list.
        if (const auto* list = found->second.array()) {
            parsedImages_ = ZADNativeAdImage::nativeAdImagesFromImageConfigurationArrayOptions(
                                *list, imageOptions)
                                .value_or(Images{});
        }
    }
    const auto attribution = ad.find("attribution");
    // initWithDictionary is called even when the key is missing, then with an empty PlistValue.
    attribution_ = ZADNativeAdAttribution::initWithDictionary(
        attribution == ad.end() ? PlistValue() : attribution->second);
    // The overlay starts with a zero frame; setSlotAdView later points it at the slot's ad view.
    overlayView_ = ZADOverlayView::initWithFrame(CGRectZero);
}

void ZADNativeViewAd::setUpWithMediatedNativeAd(
    const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd,
    const std::vector<std::shared_ptr<NSObject>>& images) {
    initWithMediatedNativeAd(mediatedAd);
    // A mediated ad's images come ready: loadAssetsWithCompletionHandler copies them straight into
    // the loaded list, so none is downloaded or requested by name.
    imageLoadingDisabled_ = true;
    for (const auto& object : images) {
        // Objects that are not ZADNativeAdImage are skipped without error.
        if (auto image = std::dynamic_pointer_cast<ZADNativeAdImage>(object)) {
            parsedImages_.push_back(std::move(image));
        }
    }
}

std::shared_ptr<ZADNativeAdImage> ZADNativeViewAd::imageForKey(const PlistValue::Dictionary& ad,
                                                               const std::string& key) {
    const auto found = ad.find(key);
    return found == ad.end() ? nullptr : ZADNativeAdImage::initWithDictionary(found->second);
}

std::set<std::string> ZADNativeViewAd::requiredAssets() const {
    auto required = ZADNativeAd::requiredAssets();
    // The badge is required only when the ad has one.
    if (attribution_) {
        required.insert(kAttributionAssetName);
    }
    return required;
}

void ZADNativeViewAd::setSlotAdView(const std::shared_ptr<ZADSlotControl>& slot,
                                    const std::shared_ptr<ZADAdView>& adView) {
    ZADNativeAd::setSlotAdView(slot, adView);
    if (overlayView_) {
        // A null slot detaches the overlay from any ad view, even when adView is given.
        overlayView_->setAdView(slot ? adView : nullptr);
    }
}

void ZADNativeViewAd::loadAssetsWithCompletionHandler(AssetsCompletionHandler handler) {
    // The base takes the handler and decides through shouldLoadAssets whether this ad loads
    // anything; when it says no, no image or badge load starts.
    ZADNativeAd::loadAssetsWithCompletionHandler(std::move(handler));
    if (!shouldLoadAssets()) {
        return;
    }
    if (imageLoadingDisabled_) {
        loadedImages_ = parsedImages_;
    } else {
        // The format's single image gets its own asset name and listed=false, so it is awaited
        // like the others but never enters `images`.
        if (auto image = singleImage()) {
            loadImage(singleImageAssetName(), image, false);
        }
        for (const auto& listed : parsedImages_) {
            loadImage(listedImageAssetName(*listed), listed, true);
        }
    }
    if (attribution_) {
        addAssetWithNameToRequestedAssets(kAttributionAssetName);
        attribution_->loadAssetsWithCompletionHandler(
            [weak = weakSelf<ZADNativeViewAd>()](const std::shared_ptr<NSError>& error) {
                if (auto self = weak.lock()) {
                    error ? self->failedToLoadAssetWithName(kAttributionAssetName)
                          : self->finishedLoadingAssetWithName(kAttributionAssetName);
                }
            });
    }
}

void ZADNativeViewAd::loadImage(const std::string& name,
                                const std::shared_ptr<ZADNativeAdImage>& image, bool listed) {
    // Requested by name before the load starts; the completion then reports that same name to the
    // base as failed or finished.
    addAssetWithNameToRequestedAssets(name);
    image->loadImageWithCompletionHandler([weak = weakSelf<ZADNativeViewAd>(), name, image,
                                           listed](const std::shared_ptr<NSError>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            self->failedToLoadAssetWithName(name);
            return;
        }
        // Pushed on completion, so `images` follows the order in which loads finish, not the
        // list's order, and a failed image is left out.
        if (listed) {
            self->loadedImages_.push_back(image);
        }
        self->finishedLoadingAssetWithName(name);
    });
}
