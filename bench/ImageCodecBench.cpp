// Decoding and encoding photo-sized images: the costs behind opening a library photo,
// showing it at screen size and saving a collage. Each beside libvips doing the same
// through its own API on the same file or pixels (its loaders and savers stand on the same
// codec libraries), timed in the same loop and reported as our time over libvips'
// ("vsVips"). Both sides end in pixels in memory (decoding) or in the file's bytes
// (encoding).
#include "bench/PhotoLikeImage.h"
#include "bench/SideBySide.h"
#include "platform/coreimage/VipsRuntime.h"
#include "platform/graphics/JPEGCodec.h"
#include "platform/graphics/PNGCodec.h"

#include <benchmark/benchmark.h>
#include <vips/vips8>

namespace {
using vips::VImage;

const CGImageRef& image12MP() {
    static const CGImageRef image = photoLikeImage(4000, 3000);
    return image;
}
const std::vector<uint8_t>& jpeg12MP() {
    static const auto bytes = JPEGCodec::encode(image12MP(), 0.9).value();
    return bytes;
}
const std::vector<uint8_t>& progressiveJpeg18MP() {
    static const auto bytes = photoLikeJpeg(5184, 3456, true);
    return bytes;
}
const std::vector<uint8_t>& png12MP() {
    static const auto bytes = PNGCodec::encode(image12MP()).value();
    return bytes;
}

// The picture's pixels as libvips reads them from memory: its bytes a pixel as bands.
VImage bandsOf(const CGImageRef& image) {
    VipsRuntime::start();
    return VImage::new_from_memory(const_cast<uint8_t*>(image->data()),
                                   image->bytesPerRow() * image->height(), int(image->width()),
                                   int(image->height()), int(image->bytesPerRow() / image->width()),
                                   VIPS_FORMAT_UCHAR);
}

// libvips decoding the file (to `width` pixels wide through its shrink-on-load thumbnail,
// or whole) into memory.
void vipsDecode(const std::vector<uint8_t>& bytes, int width = 0) {
    VipsRuntime::start();
    VipsBlob* blob = vips_blob_new(nullptr, bytes.data(), bytes.size());
    const VImage image =
        width > 0
            ? VImage::thumbnail_buffer(blob, width)
            : VImage::new_from_buffer(bytes.data(), bytes.size(), "",
                                      VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
    size_t size = 0;
    void* pixels = image.write_to_memory(&size);
    benchmark::DoNotOptimize(pixels);
    g_free(pixels);
    vips_area_unref(VIPS_AREA(blob));
}

void reportImage(benchmark::State& state, const CGImageRef& image, size_t fileBytes) {
    state.counters["width"] = image ? double(image->width()) : 0;
    state.counters["height"] = image ? double(image->height()) : 0;
    state.counters["fileMB"] = double(fileBytes) / 1e6;
}

void JPEGDecode12MP(benchmark::State& state) {
    const auto& bytes = jpeg12MP();
    CGImageRef image;
    state.counters["vsVips"] = timeSideBySide(
        state, [&] { image = JPEGCodec::decode(bytes.data(), bytes.size()).value(); },
        [&] { vipsDecode(bytes); });
    reportImage(state, image, bytes.size());
}

void JPEGEncode12MP(benchmark::State& state) {
    const auto& image = image12MP();
    const VImage bands = bandsOf(image);
    size_t size = 0;
    state.counters["vsVips"] = timeSideBySide(
        state,
        [&] {
            auto bytes = JPEGCodec::encode(image, 0.9).value();
            size = bytes.size();
            benchmark::DoNotOptimize(bytes);
        },
        [&] {
            void* buffer = nullptr;
            size_t length = 0;
            bands.extract_band(0, VImage::option()->set("n", 3))
                .write_to_buffer(".jpg", &buffer, &length, VImage::option()->set("Q", 90));
            benchmark::DoNotOptimize(buffer);
            g_free(buffer);
        });
    reportImage(state, image, size);
}

void PNGDecode12MP(benchmark::State& state) {
    const auto& bytes = png12MP();
    CGImageRef image;
    state.counters["vsVips"] = timeSideBySide(
        state, [&] { image = PNGCodec::decode(bytes.data(), bytes.size()).value(); },
        [&] { vipsDecode(bytes); });
    reportImage(state, image, bytes.size());
}

void PNGEncode12MP(benchmark::State& state) {
    const auto& image = image12MP();
    const VImage bands = bandsOf(image);
    size_t size = 0;
    state.counters["vsVips"] = timeSideBySide(
        state,
        [&] {
            auto bytes = PNGCodec::encode(image).value();
            size = bytes.size();
            benchmark::DoNotOptimize(bytes);
        },
        [&] {
            // The same zlib level as ours.
            void* buffer = nullptr;
            size_t length = 0;
            bands.write_to_buffer(".png", &buffer, &length,
                                  VImage::option()->set("compression", 3));
            benchmark::DoNotOptimize(buffer);
            g_free(buffer);
        });
    reportImage(state, image, size);
}

// The whole photo covering a 2x screen of 375 x 667 points (landscape, so 1334 high).
template <const std::vector<uint8_t>& (*file)(), size_t width, size_t height>
void JPEGDecodeToScreen(benchmark::State& state) {
    const auto& bytes = file();
    const size_t screenWidth = (width * 1334 + height / 2) / height;
    VipsRuntime::start();
    CGImageRef image;
    state.counters["vsVips"] = timeSideBySide(
        state,
        [&] {
            image = JPEGCodec::decodeToSize(bytes.data(), bytes.size(),
                                            CGRectMake(0, 0, double(width), double(height)),
                                            screenWidth, 1334)
                        .value();
        },
        [&] { vipsDecode(bytes, int(screenWidth)); });
    reportImage(state, image, bytes.size());
}

} // namespace

BENCHMARK(JPEGDecode12MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(JPEGEncode12MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PNGDecode12MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PNGEncode12MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(JPEGDecodeToScreen<jpeg12MP, 4000, 3000>)
    ->Name("JPEGDecode12MPToScreen")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(JPEGDecodeToScreen<progressiveJpeg18MP, 5184, 3456>)
    ->Name("JPEGDecode18MPProgressiveToScreen")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
