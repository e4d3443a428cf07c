// The application's choices for a native ad's images, given to the ad loader: whether
// images are downloaded at all, whether every image of a list is kept, and which
// orientation the server should prefer.
#pragma once

#include "ads/core/public/ZADAdLoaderOptions.h"

class ZADNativeAdImageAdLoaderOptions : public ZADAdLoaderOptions {
    NS_OBJECT(ZADNativeAdImageAdLoaderOptions)
public:
    enum : long { kOrientationAny = 0, kOrientationPortrait = 1, kOrientationLandscape = 2 };

    static std::shared_ptr<ZADNativeAdImageAdLoaderOptions> init() {
        return make<ZADNativeAdImageAdLoaderOptions>();
    }

    // The formats then hand out image URLs and scales but download nothing.
    bool disableImageLoading() const { return disableImageLoading_; }
    void setDisableImageLoading(bool disable) { disableImageLoading_ = disable; }
    // Every image object of an "images" list is kept, not only the first.
    bool shouldRequestMultipleImages() const { return shouldRequestMultipleImages_; }
    void setShouldRequestMultipleImages(bool multiple) { shouldRequestMultipleImages_ = multiple; }
    // 1 portrait, 2 landscape; any other value asks for nothing.
    long preferredImageOrientation() const { return preferredImageOrientation_; }
    void setPreferredImageOrientation(long orientation) {
        preferredImageOrientation_ = orientation;
    }

    std::shared_ptr<ZADAdLoaderOptions> copy() const override;
    // {"native_image_orientation": "portrait" or "landscape"}; none without a preference.
    std::optional<PlistValue::Dictionary> requestParameters() const override;

protected:
    ZADNativeAdImageAdLoaderOptions() = default;

private:
    bool disableImageLoading_ = false;
    bool shouldRequestMultipleImages_ = false;
    long preferredImageOrientation_ = kOrientationAny;
};
