/*
 * Copies the image options and turns the preferred orientation into a request parameter.
 */
#include "ads/formats/public/ZADNativeAdImageAdLoaderOptions.h"

std::shared_ptr<ZADAdLoaderOptions> ZADNativeAdImageAdLoaderOptions::copy() const {
    // A fresh object from init() gets all three fields, so changing the copy leaves this one as it
    // was.
    auto options = init();
    options->disableImageLoading_ = disableImageLoading_;
    options->shouldRequestMultipleImages_ = shouldRequestMultipleImages_;
    options->preferredImageOrientation_ = preferredImageOrientation_;
    return options;
}

std::optional<PlistValue::Dictionary> ZADNativeAdImageAdLoaderOptions::requestParameters() const {
    switch (preferredImageOrientation_) {
    case kOrientationPortrait:
        return PlistValue::Dictionary{{"native_image_orientation", "portrait"}};
    case kOrientationLandscape:
        return PlistValue::Dictionary{{"native_image_orientation", "landscape"}};
    // kOrientationAny and unknown values such as 3 all land here.
    default:
        return std::nullopt;
    }
}
