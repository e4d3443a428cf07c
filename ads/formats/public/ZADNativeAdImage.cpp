/*
 * Turns a server's image objects into native ad images, builds images for adapters, and downloads
 * a picture on demand. Parsing accepts only http or https URLs and picks up "require" and "scale"
 * when they are numbers. A download shares one Download record between the session task's callback
 * and a ZADDeadline. Whichever reaches the record first takes the handler out of it, so the caller
 * is answered once, always on the main queue, and never before loadImageWithCompletionHandler
 * returns.
 */
#include "ads/formats/public/ZADNativeAdImage.h"

#include "ads/base/NSDictionary+ZADObjectValidation.h"
#include "ads/base/NSError+ZADInternalErrorAdditions.h"
#include "ads/base/ZADDeadline.h"
#include "ads/formats/public/ZADNativeAdImageAdLoaderOptions.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/foundation/NSURLSession.h"
#include "platform/uikit/UIImage.h"

#include <cstdio>

namespace {

bool isWebURL(const NSURL* url) {
    if (!url) {
        return false;
    }
    const auto scheme = NSString::lowercaseString(url->scheme());
    return scheme == "http" || scheme == "https";
}

} // namespace

std::optional<std::vector<std::shared_ptr<ZADNativeAdImage>>>
ZADNativeAdImage::nativeAdImagesFromImageConfigurationArrayOptions(
    const PlistValue::Array& configurations,
    const std::shared_ptr<ZADNativeAdImageAdLoaderOptions>& options) {
    // With one image allowed, a bad first element ends the scan and nothing is returned; with
    // several allowed, bad elements are skipped. For example, [bad, good] gives nothing by default
    // and gives [good] with shouldRequestMultipleImages, while twelve good elements give the first
    // ten.
    const size_t limit = options && options->shouldRequestMultipleImages() ? kMaximumImageCount : 1;
    std::vector<std::shared_ptr<ZADNativeAdImage>> images;
    for (size_t i = 0; i < configurations.size() && images.size() < limit; ++i) {
        if (auto image = initWithDictionary(configurations[i])) {
            images.push_back(std::move(image));
        } else if (limit == 1) {
            break; // only the first element counts
        }
    }
    if (images.empty()) {
        return std::nullopt;
    }
    return images;
}

std::shared_ptr<ZADNativeAdImage> ZADNativeAdImage::initWithImage(std::shared_ptr<UIImage> image) {
    auto nativeImage = make<ZADNativeAdImage>();
    // The scale is read before the image is moved into the field; a null image gets 1.0.
    nativeImage->scale_ = image ? image->scale() : 1.0;
    nativeImage->image_ = std::move(image);
    return nativeImage;
}

std::shared_ptr<ZADNativeAdImage>
ZADNativeAdImage::initWithURLScale(const std::shared_ptr<NSURL>& url, double scale) {
    auto nativeImage = make<ZADNativeAdImage>();
    // The URL is remade from its absolute string so the image holds its own object; a null URL
    // leaves imageURL_ null.
    nativeImage->imageURL_ = url ? NSURL::URLWithString(url->absoluteString()) : nullptr;
    nativeImage->scale_ = scale;
    return nativeImage;
}

std::shared_ptr<ZADNativeAdImage>
ZADNativeAdImage::initWithDictionary(const PlistValue& configuration) {
    const auto* dictionary = configuration.dictionary();
    if (!dictionary) {
        return nullptr;
    }
    // A "url" of another type counts as missing, and the image is made only after the URL has
    // passed isWebURL.
    const auto* text = ZADObjectValidation::zad_objectForKeyIfIsKindOfClass(
        *dictionary, "url", ZADObjectValidation::Class::String);
    auto url = text ? NSURL::URLWithString(*text->string()) : nullptr;
    if (!isWebURL(url.get())) {
        return nullptr;
    }
    auto image = make<ZADNativeAdImage>();
    image->imageURL_ = std::move(url);
    // A "require" or "scale" that is absent or not a number leaves the defaults, true and 1.0.
    if (const auto* require = ZADObjectValidation::zad_objectForKeyIfIsKindOfClass(
            *dictionary, "require", ZADObjectValidation::Class::Number)) {
        image->required_ = require->boolValue();
    }
    if (const auto* scale = ZADObjectValidation::zad_objectForKeyIfIsKindOfClass(
            *dictionary, "scale", ZADObjectValidation::Class::Number)) {
        image->scale_ = scale->doubleValue();
    }
    return image;
}

void ZADNativeAdImage::loadImageWithCompletionHandler(CompletionHandler handler) {
    // A null handler becomes a no-op so every later path can call it unchecked.
    if (!handler) {
        handler = [](std::shared_ptr<NSError>) {};
    }
    // Even when the picture is already present, the answer goes through the main queue, so the
    // caller never hears back inside this call.
    if (image_) {
        dispatch_async(dispatch_get_main_queue(), [handler] { handler(nullptr); });
        return;
    }
    if (!isWebURL(imageURL_.get())) {
        auto error = ZADInternalErrorAdditions::zad_errorWithCodeDescription(
            ZADInternalErrorAdditions::kZADInternalErrorInternal,
            NSString::stringWithFormat("Couldn't create URL request for %@.",
                                       imageURL_ ? imageURL_->absoluteString() : "(null)"));
        dispatch_async(dispatch_get_main_queue(), [handler, error] { handler(error); });
        return;
    }
    // The request's own timeout is the same value the deadline below uses.
    auto request = NSURLRequest::requestWithURLCachePolicyTimeoutInterval(
        imageURL_, NSURLRequestCachePolicy::UseProtocolCachePolicy, kDownloadDeadline);
    // The one answer of a download: its own, or the deadline's, whichever comes first.
    struct Download {
        CompletionHandler handler;
        std::weak_ptr<NSURLSessionDataTask> task;
        ZADDeadline deadline;
    };
    auto download = std::make_shared<Download>();
    download->handler = std::move(handler);
    // std::exchange empties the handler before calling it, so the second of the two answers finds
    // nothing and returns; the handler runs at most once, and whichever answer wins stops the
    // deadline.
    const auto answer = [](Download& download, std::shared_ptr<NSError> error) {
        auto handler = std::exchange(download.handler, nullptr);
        if (!handler) {
            return;
        }
        download.deadline.stop();
        handler(std::move(error));
    };
    // The download keeps the image, as the platform's block would: whoever asked for it
    // hears back even when it let the image go meanwhile.
    auto task = NSURLSession::sharedSession()->dataTaskWithRequestCompletionHandler(
        request, [self = self<ZADNativeAdImage>(), download,
                  answer](std::optional<std::vector<uint8_t>> data, std::shared_ptr<NSURLResponse>,
                          std::shared_ptr<NSError> error) {
            // The session's callback arrives off the main queue; hopping back keeps image_ and the
            // handler on the main thread like the rest of this class.
            dispatch_async(dispatch_get_main_queue(), [self, download, answer,
                                                       data = std::move(data),
                                                       error = std::move(error)]() mutable {
                if (!download->handler) {
                    return; // the deadline answered
                }
                if (error) {
                    answer(*download, std::move(error));
                    return;
                }
                // An empty or missing body skips decoding, and image_ stays null (it was null to
                // get here), so the answer is the "Failed to load" error, e.g. "Received 0
                // bytes."; a body that does not decode also leaves image_ null.
                const size_t length = data ? data->size() : 0;
                if (length > 0) {
                    self->image_ = UIImage::imageWithDataScale(*data, self->scale_);
                }
                answer(*download, self->image_
                                      ? nullptr
                                      : ZADInternalErrorAdditions::zad_errorWithCodeDescription(
                                            ZADInternalErrorAdditions::kZADInternalErrorInternal,
                                            NSString::stringWithFormat(
                                                "Failed to load %@. Received %lu bytes.",
                                                self->description(), length)));
            });
        });
    // The task is held weakly so the record does not keep it alive; the deadline cancels it only
    // if it still exists.
    download->task = task;
    // The URL is copied out now for the timeout error, which the deadline builds without touching
    // the image.
    const std::string url = imageURL_->absoluteString();
    download->deadline.startWithIntervalAction(
        kDownloadDeadline, [weak = std::weak_ptr<Download>(download), answer, url] {
            auto download = weak.lock();
            if (!download) {
                return;
            }
            if (auto task = download->task.lock()) {
                task->cancel();
            }
            answer(*download, NSURLErrorWithCode(NSURLErrorTimedOut, url));
        });
    // The task starts only after the deadline is armed, so the deadline covers the whole download.
    task->resume();
}

std::string ZADNativeAdImage::description() const {
    char head[160];
    // The fixed head holds the class name, address and scale, and snprintf cuts it at 159
    // characters; the URL is appended as a std::string, so a URL of any length fits.
    std::snprintf(head, sizeof head, "<%s: %p scale: %f URL: ", className().c_str(),
                  static_cast<const void*>(this), scale_);
    return head + (imageURL_ ? imageURL_->absoluteString() : std::string("(null)")) + ">";
}
