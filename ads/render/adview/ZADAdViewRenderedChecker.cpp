#include "ads/render/adview/ZADAdViewRenderedChecker.h"

#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewRenderedCheckerDelegate.h"
#include "platform/graphics/CGColorSpace.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/ViewRenderer.h"
#include "platform/webkit/UIWebView.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace {
// The bitmap every share is counted in: premultiplied 8-bit components, read as the
// platform keeps them, native 32-bit words with alpha in the top byte.
CGContextRef premultipliedBitmap(size_t width, size_t height) {
    return CGBitmapContextCreate(nullptr, width, height, 8, 0, CGColorSpaceCreateDeviceRGB(),
                                 kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
}

// The word a pixel painted in `color` holds: the colour painted the way views paint theirs,
// so that it is premultiplied and rounded exactly as the picture's pixels were.
std::optional<uint32_t> paintedWordOf(const UIColor& color) {
    const CGContextRef pixel = premultipliedBitmap(1, 1);
    if (!pixel) {
        return std::nullopt;
    }
    CGContextSetBlendMode(pixel, kCGBlendModeCopy);
    CGContextSetFillColorWithColor(pixel, color.cgColor());
    CGContextFillRect(pixel, CGRectMake(0, 0, 1, 1));
    uint32_t word;
    std::memcpy(&word, CGBitmapContextGetData(pixel), sizeof word);
    return word;
}
} // namespace

void ZADAdViewRenderedChecker::checkIsContentRenderedInAdView() {
    auto adView = adView_.lock();
    auto delegate = delegate_.lock();
    if (!adView || !delegate) {
        return;
    }
    // The colour behind the page is the web view's: the ad view's own stays clear.
    const auto webView = adView->webView();
    const double share =
        percentOfViewOfColor(*adView, webView ? webView->backgroundColor().get() : nullptr);
    // A share that is not a number (no pixels) is no rendering either.
    if (share < kRenderedShare) {
        delegate->adViewDidRenderContent(*adView);
    } else {
        delegate->adViewDidFailToRenderContent(*adView);
    }
}

double ZADAdViewRenderedChecker::percentOfViewOfColor(UIView& view, const UIColor* color) {
    // One pixel a point. A view without area (or beyond any bitmap) has no pixels, and is
    // not asked for a context, which would log each time a timer checks it.
    const CGSize size = view.frame().size;
    std::shared_ptr<UIImage> image;
    if (CGContext::canHoldPixels(CGContext::pixelsCovering(size.width, 1),
                                 CGContext::pixelsCovering(size.height, 1))) {
        UIGraphicsBeginImageContextWithOptions(size, false, 1);
        if (const CGContextRef context = UIGraphicsGetCurrentContext()) {
            ViewRenderer::renderContentInContext(view, context);
            image = UIImage::imageWithCGImage(UIGraphicsGetCGImageFromCurrentImageContext());
        }
        UIGraphicsEndImageContext();
    }
    return percentOfImageOfColor(image.get(), color);
}

double ZADAdViewRenderedChecker::percentOfImageOfColor(const UIImage* image, const UIColor* color) {
    // No colour paints nothing, as a web view's default clear background: the pixels a
    // blank page leaves are clear ones. A pattern is no one colour a pixel could equal, so
    // no share of it says anything, and an unknown page must not count as painted.
    if (!color) {
        return percentOfImageOfColor(image, UIColor::clearColor().get());
    }
    if (color->patternImage()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const size_t width = image ? CGImageGetWidth(image->cgImage()) : 0;
    const size_t height = image ? CGImageGetHeight(image->cgImage()) : 0;
    if (width == 0 || height == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Drawn into a bitmap of the image's pixels whatever the image's own format.
    const CGContextRef bitmap = premultipliedBitmap(width, height);
    if (!bitmap) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    CGContextDrawImage(bitmap, CGRectMake(0, 0, width, height), image->cgImage());
    size_t matches = 0;
    if (const auto wanted = paintedWordOf(*color)) {
        const auto* rows = static_cast<const uint8_t*>(CGBitmapContextGetData(bitmap));
        const size_t bytesPerRow = CGBitmapContextGetBytesPerRow(bitmap);
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* row = rows + y * bytesPerRow;
            for (size_t x = 0; x < width; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, row + 4 * x, sizeof pixel);
                matches += pixel == *wanted;
            }
        }
    }
    return static_cast<double>(matches) / static_cast<double>(width * height);
}
