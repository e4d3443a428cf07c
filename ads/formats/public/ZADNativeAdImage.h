// One image asset of a native ad: where it lies (an http or https URL), its scale (pixels
// per point), whether the ad fails without it, and the picture once downloaded.
//
// The server's image objects are hostile: a URL of another scheme is refused (a file URL
// would read local files into the ad), a list keeps at most kMaximumImageCount images,
// the download is bounded by the URL loader's body limit and ends by kDownloadDeadline
// however slowly its answer trickles in, and the bytes decode with the image decoders'
// pixel limit (an image claiming more pixels is refused before any is allocated). Main
// thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSError;
class NSURL;
class UIImage;
class ZADNativeAdImageAdLoaderOptions;

class ZADNativeAdImage : public NSObject {
    NS_OBJECT(ZADNativeAdImage)
public:
    using CompletionHandler = std::function<void(std::shared_ptr<NSError> error)>;

    // From the start of a download to its end, as for every other load of an ad.
    static constexpr double kDownloadDeadline = 30;
    // The most images one list of a server's answer yields; the rest are ignored.
    static constexpr size_t kMaximumImageCount = 10;

    // With the options' shouldRequestMultipleImages, every element that makes an image
    // (at most kMaximumImageCount), in order; otherwise an image made from the first
    // element alone. Nothing when that gives no image.
    static std::optional<std::vector<std::shared_ptr<ZADNativeAdImage>>>
    nativeAdImagesFromImageConfigurationArrayOptions(
        const PlistValue::Array& configurations,
        const std::shared_ptr<ZADNativeAdImageAdLoaderOptions>& options);
    // An image object {"url", "require" (default true), "scale" (default 1.0)}; null
    // without a string "url" that makes an http or https URL.
    static std::shared_ptr<ZADNativeAdImage> initWithDictionary(const PlistValue& configuration);

    // For adapters: an image of a network's picture, at the picture's scale, or of its URL
    // (a copy) at the scale given.
    static std::shared_ptr<ZADNativeAdImage> initWithImage(std::shared_ptr<UIImage> image);
    static std::shared_ptr<ZADNativeAdImage> initWithURLScale(const std::shared_ptr<NSURL>& url,
                                                              double scale);

    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    const std::shared_ptr<NSURL>& imageURL() const { return imageURL_; }
    void setImageURL(std::shared_ptr<NSURL> url) { imageURL_ = std::move(url); }
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    bool isRequired() const { return required_; }
    void setRequired(bool required) { required_ = required; }

    // Downloads the picture unless it is there already; the handler runs once, later on
    // the main queue, with no error when the image is set. Errors: the connection's own
    // (NSURLErrorTimedOut too when the deadline passed first: the download is cancelled);
    // the private code 2 "Couldn't create URL request for <URL>." when the URL is missing
    // or not http/https; the private code 2 "Failed to load <description>. Received <n>
    // bytes." for an empty or undecodable body.
    void loadImageWithCompletionHandler(CompletionHandler handler);

    // "<ZADNativeAdImage: 0x... scale: 1.000000 URL: http://...>".
    std::string description() const override;

protected:
    ZADNativeAdImage() = default;

private:
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<NSURL> imageURL_;
    double scale_ = 1.0;
    bool required_ = true;
};
