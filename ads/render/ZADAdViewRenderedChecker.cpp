#include "ads/render/ZADAdViewRenderedChecker.h"

#include "ads/render/ZADAdView.h"
#include "ads/render/ZADAdViewRenderedCheckerDelegate.h"
#include "platform/graphics/CGColorSpace.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/ViewRenderer.h"
#include "platform/webkit/UIWebView.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace {
// The byte b with b / 255.0 == component exactly, when there is one: a pixel can equal the
// colour only through such bytes, so comparing bytes is comparing colours.
std::optional<uint8_t> exactByteOf(double component) {
    const double nearest = std::round(component * 255.0);
    if (!(nearest >= 0 && nearest <= 255)) {
        return std::nullopt;
    }
    const auto byte = static_cast<uint8_t>(nearest);
    if (byte / 255.0 != component) {
        return std::nullopt;
    }
    return byte;
}
} // namespace

void ZADAdViewRenderedChecker::checkIsContentRenderedInAdView() {
    auto adView = adView_.lock();
    auto delegate = delegate_.lock();
    if (!adView || !delegate) {
        return;
    }
    // One pixel a point. A view without area (or beyond any bitmap) has no pixels, and is
    // not asked for a context, which would log each time a timer checks it.
    const CGSize size = adView->frame().size;
    std::shared_ptr<UIImage> image;
    if (CGContext::canHoldPixels(CGContext::pixelsCovering(size.width, 1),
                                 CGContext::pixelsCovering(size.height, 1))) {
        UIGraphicsBeginImageContextWithOptions(size, false, 1);
        if (const CGContextRef context = UIGraphicsGetCurrentContext()) {
            ViewRenderer::renderContentInContext(*adView, context);
            image = UIImage::imageWithCGImage(UIGraphicsGetCGImageFromCurrentImageContext());
        }
        UIGraphicsEndImageContext();
    }
    // The colour behind the page is the web view's: the ad view's own stays clear.
    const auto webView = adView->webView();
    const double share =
        percentOfImageOfColor(image.get(), webView ? webView->backgroundColor().get() : nullptr);
    // A share that is not a number (no pixels) is no rendering either.
    if (share < kRenderedShare) {
        delegate->adViewDidRenderContent(*adView);
    } else {
        delegate->adViewDidFailToRenderContent(*adView);
    }
}

double ZADAdViewRenderedChecker::percentOfImageOfColor(const UIImage* image, const UIColor* color) {
    if (!color || color->patternImage()) {
        return 0;
    }
    const size_t width = image ? CGImageGetWidth(image->cgImage()) : 0;
    const size_t height = image ? CGImageGetHeight(image->cgImage()) : 0;
    if (width == 0 || height == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Drawn into a bitmap of the image's pixels whatever the image's own format; the
    // platform keeps premultiplied pixels as native 32-bit words, alpha in the top byte.
    const CGContextRef bitmap =
        CGBitmapContextCreate(nullptr, width, height, 8, 0, CGColorSpaceCreateDeviceRGB(),
                              kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    if (!bitmap) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    CGContextDrawImage(bitmap, CGRectMake(0, 0, width, height), image->cgImage());
    const std::array<std::optional<uint8_t>, 4> bytes = {
        exactByteOf(color->red()), exactByteOf(color->green()), exactByteOf(color->blue()),
        exactByteOf(color->alpha())};
    size_t matches = 0;
    if (bytes[0] && bytes[1] && bytes[2] && bytes[3]) {
        const uint32_t wanted = uint32_t{*bytes[3]} << 24 | uint32_t{*bytes[0]} << 16 |
                                uint32_t{*bytes[1]} << 8 | uint32_t{*bytes[2]};
        const auto* rows = static_cast<const uint8_t*>(CGBitmapContextGetData(bitmap));
        const size_t bytesPerRow = CGBitmapContextGetBytesPerRow(bitmap);
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* row = rows + y * bytesPerRow;
            for (size_t x = 0; x < width; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, row + 4 * x, sizeof pixel);
                matches += pixel == wanted;
            }
        }
    }
    return static_cast<double>(matches) / static_cast<double>(width * height);
}
