// What the content and the app-install ad share, the two formats an application shows in
// the engine's native ad views: the images of the answer's "images" list (those that
// loaded are the ad's `images`), the attribution badge (from the answer's "attribution",
// or the defaults: every ad from an answer has one, and it is then required) and the
// hidden overlay view the ad's page fills. Asset loading loads the format's own single
// image (the app-install icon, the content logo), the list and the badge's icons through
// the base's bookkeeping. A network's ad (mediation) brings its images ready and has neither
// badge nor overlay. Main thread.
#pragma once

#include "ads/formats/public/ZADNativeAd.h"

#include <memory>
#include <string>
#include <vector>

class ZADNativeAdAttribution;
class ZADNativeAdImage;
class ZADOverlayView;

class ZADNativeViewAd : public ZADNativeAd {
    NS_OBJECT(ZADNativeViewAd)
public:
    using Images = std::vector<std::shared_ptr<ZADNativeAdImage>>;
    static constexpr const char* kAttributionAssetName = "attribution";

    // The images that loaded (all parsed ones, undownloaded, when loading is disabled).
    const Images& images() const { return loadedImages_; }
    const std::shared_ptr<ZADNativeAdAttribution>& attribution() const { return attribution_; }
    void setAttribution(std::shared_ptr<ZADNativeAdAttribution> attribution) {
        attribution_ = std::move(attribution);
    }
    const std::shared_ptr<ZADOverlayView>& overlayView() const { return overlayView_; }

    // The base's, and the badge when the ad has one.
    std::set<std::string> requiredAssets() const override;
    void loadAssetsWithCompletionHandler(AssetsCompletionHandler handler) override;
    // The overlay listens to the new slot's ad view.
    void setSlotAdView(const std::shared_ptr<ZADSlotControl>& slot,
                       const std::shared_ptr<ZADAdView>& adView) override;

protected:
    ZADNativeViewAd() = default;

    // The common set-up, then the list, the badge and the overlay of the ad object, with
    // the loader's image options.
    void setUpWithDictionaryOptions(const PlistValue::Dictionary& ad, const Options& options);
    // The common set-up for a network's ad: its images are taken as they are and count as
    // loaded (those that are not native ad images are left out); no badge, no overlay.
    void setUpWithMediatedNativeAd(const std::shared_ptr<ZADMediatedNativeAd>& mediatedAd,
                                   const std::vector<std::shared_ptr<NSObject>>& images);
    // The image object under `key` of the ad object, or null.
    static std::shared_ptr<ZADNativeAdImage> imageForKey(const PlistValue::Dictionary& ad,
                                                         const std::string& key);
    // The format's own single image (none when the ad has none) and its asset name.
    virtual std::shared_ptr<ZADNativeAdImage> singleImage() const = 0;
    virtual std::string singleImageAssetName() const = 0;

private:
    void loadImage(const std::string& name, const std::shared_ptr<ZADNativeAdImage>& image,
                   bool listed);

    bool imageLoadingDisabled_ = false;
    Images parsedImages_;
    Images loadedImages_;
    std::shared_ptr<ZADNativeAdAttribution> attribution_;
    std::shared_ptr<ZADOverlayView> overlayView_;
};
