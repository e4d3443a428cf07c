/*
 * Wraps decoded pixels with a scale and an orientation, and builds them from raw bytes, files or
 * bundle names. Bytes go through decode, which sniffs PNG or JPEG, runs the matching codec and,
 * for JPEG, takes the EXIF orientation. Loading a file adds a size cap and the scale given by its
 * name. imageNamed adds a search over bundle names and a mutex-guarded cache keyed by bundle,
 * screen scale and name, which the registered test reset empties. Drawing and encoding work from
 * upright pixels: drawing computes them once per image, encoding on every call.
 */
#include "platform/uikit/UIImage.h"

#include "platform/uikit/UIGraphics.h"

#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/ExifReader.h"
#include "platform/graphics/ImageCodecError.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageOrientation.h"
#include "platform/graphics/JPEGCodec.h"
#include "platform/graphics/PNGCodec.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

// "icon@2x.png" -> 2; 1 without such a suffix.
double scaleFromFileName(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    // Only 2 and 3 are recognised, so "icon@4x" gives 1.
    for (int scale : {2, 3}) {
        const std::string suffix = "@" + std::to_string(scale) + "x";
        if (stem.size() > suffix.size() && stem.ends_with(suffix)) {
            return scale;
        }
    }
    return 1;
}

CGImageRef uprightPixels(const std::shared_ptr<UIImage>& image) {
    // Encoding makes a fresh oriented copy on each call, even for Up images. A null image passes
    // null on to the encoder.
    return image ? CGImageCreateOriented(image->cgImage(), image->imageOrientation()) : nullptr;
}

// The platform's representations say nothing of why they failed.
std::optional<std::vector<uint8_t>> bytesOrNothing(ErrorOr<std::vector<uint8_t>> encoded) {
    // The error is dropped, since the caller only learns whether there are bytes.
    if (encoded.hasError()) {
        return std::nullopt;
    }
    return std::move(encoded).value();
}

} // namespace

// Any scale that is not positive becomes 1, so 0 and -2 both give 1. This keeps size() from
// dividing by zero.
UIImage::UIImage(CGImageRef image, double scale, UIImageOrientation orientation)
    : image_(std::move(image)), scale_(scale > 0 ? scale : 1), orientation_(orientation) {}

std::shared_ptr<UIImage> UIImage::imageWithCGImageScaleOrientation(CGImageRef image, double scale,
                                                                   UIImageOrientation orientation) {
    // Every UIImage holds pixels, which size() dereferences without a check.
    if (!image) {
        return nullptr;
    }
    return make<UIImage>(std::move(image), scale, orientation);
}

std::shared_ptr<UIImage> UIImage::imageWithCGImage(CGImageRef image) {
    return imageWithCGImageScaleOrientation(std::move(image), 1, UIImageOrientation::Up);
}

// The format comes from the content, not from a name, so a PNG stored as "x.jpg" still decodes as
// PNG.
ErrorOr<std::shared_ptr<UIImage>> UIImage::decode(std::span<const uint8_t> data, double scale) {
    const auto type = ImageDecoder::sniff(data.data(), data.size());
    if (type == ImageFileType::Unknown) {
        return makeError(ImageCodecErrorDomain, ImageCodecErrorUnknownFormat,
                         "not a PNG or JPEG file");
    }
    // TRY hands a codec failure straight back as this function's error.
    auto pixels = TRY(type == ImageFileType::PNG ? PNGCodec::decode(data.data(), data.size())
                                                 : JPEGCodec::decode(data.data(), data.size()));
    // EXIF is read only for JPEG. PNG data and everything drawn are always Up.
    const auto orientation =
        type == ImageFileType::JPEG
            ? ImageOrientationFromExif(ExifReader::read(data.data(), data.size()).orientation)
            : UIImageOrientation::Up;
    return imageWithCGImageScaleOrientation(std::move(pixels), scale, orientation);
}

std::shared_ptr<UIImage> UIImage::imageWithData(const std::vector<uint8_t>& data) {
    return imageWithDataScale(data, 1);
}

std::shared_ptr<UIImage> UIImage::imageWithDataScale(const std::vector<uint8_t>& data,
                                                     double scale) {
    // The vector is viewed as a span. decode's error only reaches the log, and the caller gets
    // null.
    auto image = decode(data, scale);
    if (image.hasError()) {
        NSLog("UIImage: cannot decode %zu bytes of data: %@", data.size(),
              image.error()->localizedDescription());
        return nullptr;
    }
    return std::move(image).value();
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
    // The read is bounded by maxFileBytes. Data that still comes back above that size is turned
    // away below.
    auto data = NSData::dataWithContentsOfFile(path, ImageDecoder::maxFileBytes);
    if (!data) {
        NSLog("UIImage: cannot read %@", path);
        return nullptr;
    }
    if (data->size() > ImageDecoder::maxFileBytes) {
        NSLog("UIImage: cannot read %@: larger than the %zu bytes a picture may take", path,
              ImageDecoder::maxFileBytes);
        return nullptr;
    }
    auto image = decode(*data, scaleFromFileName(path));
    if (image.hasError()) {
        NSLog("UIImage: cannot decode %@: %@", path, image.error()->localizedDescription());
        return nullptr;
    }
    return std::move(image).value();
}

namespace {
// The images imageNamed has loaded, by bundle, screen scale and name.
struct NamedImageCache {
    // Guards images; every read and write of the map holds it.
    std::mutex mutex;
    // Keys join the bundle path, the rounded screen scale and the name, separated by newlines.
    std::map<std::string, std::shared_ptr<UIImage>> images;
};

NamedImageCache& namedImageCache() {
    static NamedImageCache cache;
    return cache;
}
} // namespace

void UIImage::resetForTesting() {
    NamedImageCache& cache = namedImageCache();
    // The map is swapped out under the lock. Because dropped is declared before the lock guard,
    // the released images are destroyed after the lock is let go.
    std::map<std::string, std::shared_ptr<UIImage>> dropped;
    std::lock_guard lock(cache.mutex);
    dropped.swap(cache.images);
}

namespace {
// Runs resetForTesting at the UIKit stage of a process reset.
const ProcessResets::Registration kUIImageReset(ProcessResets::Stage::UIKit,
                                                &UIImage::resetForTesting);
} // namespace

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    std::mutex& mutex = namedImageCache().mutex;
    std::map<std::string, std::shared_ptr<UIImage>>& cache = namedImageCache().images;

    const auto bundle = NSBundle::mainBundle();
    // Rounded to a whole number and at least 1: 2.6 gives 3, and 0.4 gives 0, which is raised to
    // 1.
    const int screenScale =
        std::max(1, static_cast<int>(std::lround(UIScreen::mainScreen()->scale())));
    // The bundle and the screen are part of the key: tests and the program may change both.
    const std::string key = bundle->bundlePath() + '\n' + std::to_string(screenScale) + '\n' + name;
    {
        // The lock is let go before disk loading. Two threads can load the same name at once, but
        // emplace keeps the first entry and returns it to both.
        std::lock_guard lock(mutex);
        if (auto found = cache.find(key); found != cache.end()) {
            return found->second;
        }
    }

    // "photo.jpg" searches base "photo" with type "jpg" only. "icon" searches "icon" with "png",
    // then "jpg".
    std::string base = name;
    std::vector<std::string> extensions{"png", "jpg"};
    const auto extension = std::filesystem::path(name).extension().string();
    if (!extension.empty()) {
        base = name.substr(0, name.size() - extension.size());
        extensions = {extension.substr(1)};
    }
    std::vector<std::string> suffixes;
    // Duplicates are skipped and the order is kept. Screen scale 3 tries "@3x", "@2x", "". Scale 2
    // tries "@2x", "". Scale 1 tries "" before "@2x".
    for (int scale : {screenScale, 2, 1}) {
        std::string suffix = scale == 1 ? "" : "@" + std::to_string(scale) + "x";
        if (std::find(suffixes.begin(), suffixes.end(), suffix) == suffixes.end()) {
            suffixes.push_back(suffix);
        }
    }
    // Every scale suffix is tried as png before any is tried as jpg.
    for (const auto& type : extensions) {
        for (const auto& suffix : suffixes) {
            const std::string path = bundle->pathForResourceOfType(base + suffix, type);
            // An empty path means the bundle has no such resource.
            if (path.empty()) {
                continue;
            }
            auto image = imageWithContentsOfFile(path);
            // A file that exists but fails to load ends the search with null. Nothing is cached,
            // so a later call tries again.
            if (!image) {
                return nullptr;
            }
            std::lock_guard lock(mutex);
            return cache.emplace(key, image).first->second;
        }
    }
    NSLog("UIImage: no image named %@ in %@", name, bundle->bundlePath());
    return nullptr;
}

// Points are pixels divided by scale: 200×100 pixels at scale 2 give 100×50, and an orientation of
// Left then reports 50×100.
CGSize UIImage::size() const {
    CGSize pixels = CGSizeMake(static_cast<CGFloat>(image_->width()) / scale_,
                               static_cast<CGFloat>(image_->height()) / scale_);
    switch (orientation_) {
    case UIImageOrientation::Left:
    case UIImageOrientation::Right:
    case UIImageOrientation::LeftMirrored:
    case UIImageOrientation::RightMirrored:
        return CGSizeMake(pixels.height, pixels.width);
    default:
        return pixels;
    }
}

std::optional<std::vector<uint8_t>>
UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
    return bytesOrNothing(PNGCodec::encode(uprightPixels(image)));
}

std::optional<std::vector<uint8_t>> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image,
                                                              double quality) {
    return bytesOrNothing(JPEGCodec::encode(uprightPixels(image), quality));
}

CGImageRef UIImage::uprightCGImage() const {
    // An upright image hands back its stored pixels without copying.
    if (orientation_ == UIImageOrientation::Up) {
        return image_;
    }
    // The turned pixels are made on first use and kept in the mutable member for later draws.
    if (!upright_) {
        upright_ = CGImageCreateOriented(image_, orientation_);
    }
    return upright_;
}

void UIImage::drawInRectBlendModeAlpha(const CGRect& rect, CGBlendMode mode, double alpha) const {
    auto context = UIGraphicsGetCurrentContext();
    CGImageRef pixels = uprightCGImage();
    // Without a current context nothing is drawn.
    if (!context || !pixels) {
        return;
    }
    // Images land with their top row at the rectangle's maximum y; the context is y-down,
    // so the rectangle is flipped about its own middle first.
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, rect.origin.x, rect.origin.y + rect.size.height);
    CGContextScaleCTM(context, 1, -1);
    CGContextSetBlendMode(context, mode);
    CGContextSetAlpha(context, alpha);
    CGContextDrawImage(context, CGRectMake(0, 0, rect.size.width, rect.size.height), pixels);
    // Restoring undoes the flip, the blend mode and the alpha, so later drawing in the context is
    // unaffected.
    CGContextRestoreGState(context);
}

void UIImage::drawInRect(const CGRect& rect) const {
    drawInRectBlendModeAlpha(rect, kCGBlendModeNormal, 1.0);
}

// The rectangle is sized in points, so a 200-pixel-wide @2x image covers 100 points.
void UIImage::drawAtPoint(const CGPoint& point) const {
    CGSize s = size();
    drawInRect(CGRectMake(point.x, point.y, s.width, s.height));
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    CGImageRef pixels = UIGraphicsGetCGImageFromCurrentImageContext();
    if (!pixels) {
        return nullptr;
    }
    // The image takes the context's scale, so a 2× context of 50 points yields 100 pixels and
    // reports 50 points again.
    return UIImage::imageWithCGImageScaleOrientation(
        pixels, UIGraphicsGetCurrentImageContextScale(), UIImageOrientation::Up);
}
