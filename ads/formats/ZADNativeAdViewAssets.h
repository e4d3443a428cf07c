// What the content and the app-install ad share for their native ad views: the images of
// the answer's "images" list (those that loaded are the ad's `images`), the attribution
// badge (from the answer's "attribution", or the defaults: every ad from an answer has
// one) and the hidden overlay view the ad's page fills. It loads the list and the
// attribution, and the format's own single image, through the ad's bookkeeping.
// Main thread.
#pragma once

#include "ads/formats/ZADAdLoading.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZADNativeAd;
class ZADNativeAdAttribution;
class ZADNativeAdImage;
class ZADOverlayView;
class ZADSlot;

class ZADNativeAdViewAssets : public NSObject {
    NS_OBJECT(ZADNativeAdViewAssets)
public:
    using Images = std::vector<std::shared_ptr<ZADNativeAdImage>>;
    static constexpr const char* kAttributionAssetName = "attribution";

    // From the ad object and the loader's image options.
    static std::shared_ptr<ZADNativeAdViewAssets>
    initWithDictionaryOptions(const PlistValue::Dictionary& ad,
                              const ZADAdLoading::Options& options);

    bool imageLoadingDisabled() const { return imageLoadingDisabled_; }
    // The images that loaded (all parsed ones when loading is disabled).
    const Images& images() const { return loadedImages_; }
    const Images& parsedImages() const { return parsedImages_; }
    const std::shared_ptr<ZADNativeAdAttribution>& attribution() const { return attribution_; }
    void setAttribution(std::shared_ptr<ZADNativeAdAttribution> attribution) {
        attribution_ = std::move(attribution);
    }
    const std::shared_ptr<ZADOverlayView>& overlayView() const { return overlayView_; }
    // The overlay listens to the slot's ad view.
    void slotDidChange(const std::shared_ptr<ZADSlot>& slot);

    // Registers and starts the loads with the ad: the format's single image (when there is
    // one) under `imageName`, each listed image under "%p:%@", then the attribution.
    void loadAssetsForAd(ZADNativeAd& ad, const std::string& imageName,
                         const std::shared_ptr<ZADNativeAdImage>& image);

    // The image object under `key` of the ad object, or null.
    static std::shared_ptr<ZADNativeAdImage> imageForKey(const PlistValue::Dictionary& ad,
                                                          const std::string& key);

private:
    ZADNativeAdViewAssets() = default;
    void loadImage(ZADNativeAd& ad, const std::string& name,
                   const std::shared_ptr<ZADNativeAdImage>& image, bool listed);

    bool imageLoadingDisabled_ = false;
    Images parsedImages_;
    Images loadedImages_;
    std::shared_ptr<ZADNativeAdAttribution> attribution_;
    std::shared_ptr<ZADOverlayView> overlayView_;
};
