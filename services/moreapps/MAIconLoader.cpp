/*
 * Fetches store icons over the network, draws them at the size they are shown and cuts them to a
 * shape taken from a bundled mask picture. iconMask builds the mask from the picture's grey levels
 * on first use and keeps it in a function-local static until resetForTesting clears it; the
 * process reset registry calls resetForTesting at the services stage. loadMaskedIcon refuses a bad
 * or disallowed address and a null mask before any fetch. It then blocks on a synchronous request
 * and hands the decoded picture to maskedIcon, which renders it into an opaque bitmap context and
 * applies the mask.
 */
#include "services/moreapps/MAIconLoader.h"

#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLConnection.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "services/ServicesResetStage.h"
#include "services/storelookup/StoreLookupService.h"

#include <algorithm>

namespace {
// A function-local static is created on first call, so no other file's initialisation order
// matters; it stays null until iconMask fills it.
CGImageRef& storedMask() {
    static CGImageRef mask;
    return mask;
}

// The picture's grey level, as an image mask reads it: dark shows the icon, light and
// transparent cut it away (the picture is seen over white).
CGImageRef maskFromPicture(const CGImageRef& picture) {
    if (!picture) {
        return nullptr;
    }
    const size_t width = picture->width();
    const size_t height = picture->height();
    // One 8-bit sample per pixel with rows packed without padding, which is why the row stride
    // passed to createMask equals width.
    std::vector<uint8_t> samples(width * height);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const uint32_t argb = picture->pixelAt(x, y);
            const uint32_t alpha = argb >> 24;
            const uint32_t red = (argb >> 16) & 0xff;
            const uint32_t green = (argb >> 8) & 0xff;
            const uint32_t blue = argb & 0xff;
            // Premultiplied colour over white.
            const uint32_t grey = (red + green + blue) / 3 + (255 - alpha);
            // The sum can reach 510 for transparent white, so it is clamped before narrowing to a
            // byte.
            samples[y * width + x] = static_cast<uint8_t>(std::min<uint32_t>(grey, 255));
        }
    }
    return CGImage::createMask(width, height, width, std::move(samples));
}
} // namespace

CGImageRef MAIconLoader::iconMask() {
    auto& mask = storedMask();
    // When the bundle has no picture the mask stays null, and the picture is looked up again on
    // the next call.
    if (!mask) {
        if (auto picture = UIImage::imageNamed(kMaskImageName)) {
            mask = maskFromPicture(picture->uprightCGImage());
        }
    }
    return mask;
}

void MAIconLoader::resetForTesting() {
    storedMask().reset();
}

namespace {
const ProcessResets::Registration kMAIconLoaderReset(kServicesResetStage,
                                                     &MAIconLoader::resetForTesting);
} // namespace

std::shared_ptr<UIImage> MAIconLoader::loadMaskedIcon(const std::string& url, CGSize size,
                                                      double scale, const CGImageRef& mask) {
    auto address = NSURL::URLWithString(url);
    // The store's answer says where its pictures are: on the web, never in local files, and
    // in the clear only from this machine.
    if (!address || !StoreLookupService::allowsAddress(*address) || !mask) {
        return nullptr;
    }
    auto request = NSURLRequest::requestWithURLCachePolicyTimeoutInterval(
        address, NSURLRequestCachePolicy::ReturnCacheDataElseLoad, kTimeoutInterval);
    // Neither the response nor the error is collected; every failure shows up only as null data
    // and a null result.
    auto data =
        NSURLConnection::sendSynchronousRequestReturningResponseError(request, nullptr, nullptr);
    auto picture = data ? UIImage::imageWithData(*data) : nullptr;
    return picture ? maskedIcon(*picture, size, scale, mask) : nullptr;
}

std::shared_ptr<UIImage> MAIconLoader::maskedIcon(const UIImage& picture, CGSize size, double scale,
                                                  const CGImageRef& mask) {
    UIGraphicsBeginImageContextWithOptions(size, true, scale);
    if (!UIGraphicsGetCurrentContext()) {
        // The begun context is ended even when none was made, keeping begin and end calls paired.
        UIGraphicsEndImageContext();
        return nullptr;
    }
    picture.drawInRect(CGRectMake(0, 0, size.width, size.height));
    CGImageRef drawn = UIGraphicsGetCGImageFromCurrentImageContext();
    // The context is ended only after the drawn image has been taken from it.
    UIGraphicsEndImageContext();
    CGImageRef masked = CGImageCreateWithMask(drawn, mask);
    return masked ? UIImage::imageWithCGImageScaleOrientation(masked, scale, UIImageOrientation::Up)
                  : nullptr;
}
