/*
 * Colour arithmetic and per-pixel kernels for the filters. A curve becomes a table of kCurvePoints
 * floats sampled evenly across 0 to 1: curve() applies it to float images and lookUp applies it on
 * bytes. rowKernel and pairKernel wrap a row function as a libvips image that worker threads
 * generate strip by strip. affineColour and curveColour use such kernels to stay on a pipeline's
 * bytes when it has them, and otherwise fall back to mapColour on straight float colour.
 * movePixels keeps bytes or floats as it finds them, and keeps the opaque form only when the
 * caller says the move preserves it.
 */
#include "platform/coreimage/CIKernels.h"

#include "platform/coreimage/VipsRuntime.h"

#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

using vips::VImage;

namespace CIKernels {

// The sRGB transfer curve, linear below 0.04045; for example, 0.5 stored gives about 0.214 linear.
double srgbToLinear(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// Inverse of srgbToLinear: 0.214 linear gives back about 0.5.
double linearToSrgb(double value) {
    return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
}

// Row-major 3x3 product: entry (row, column) sums a's row against b's column, so applying the
// product to a colour applies b first, then a.
Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 product{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            for (int k = 0; k < 3; ++k) {
                product[row * 3 + column] += a[row * 3 + k] * b[k * 3 + column];
            }
        }
    }
    return product;
}

// Each row mixes the luma weights, scaled by 1 - saturation, with the identity, scaled by
// saturation. So 1 keeps the colour, 0 gives every channel the luma, and values above 1 push away
// from grey.
Matrix3 saturationMatrix(double saturation) {
    Matrix3 m{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            m[row * 3 + column] =
                (1 - saturation) * kLuma[column] + (row == column ? saturation : 0);
        }
    }
    return m;
}

namespace {
// The curve's value at one of its table's points, as the table holds it.
float curveAt(const Curve& f, size_t point) {
    // Point i of the table samples x = i / (kCurvePoints - 1), so the first point is at 0 and the
    // last at 1.
    return static_cast<float>(f(double(point) / double(kCurvePoints - 1)));
}
} // namespace

CurveTable curveTable(const Curve& f) {
    CurveTable table(kCurvePoints);
    for (size_t i = 0; i < kCurvePoints; ++i) {
        table[i] = curveAt(f, i);
    }
    return table;
}

// Scales each sample by size - 1, so 0 lands on entry 0 and 1 on the last, then makes it an
// integer index for maplut.
VImage curve(const VImage& samples, const CurveTable& table) {
    // A one-row float image holding the table, which maplut indexes by each pixel's integer value.
    VipsImage* lut =
        vips_image_new_from_memory_copy(table.data(), table.size() * sizeof(float),
                                        static_cast<int>(table.size()), 1, 1, VIPS_FORMAT_FLOAT);
    if (!lut) {
        throw vips::VError();
    }
    // The cast to 16 bits clips to the table's range.
    return samples.linear(double(table.size() - 1), 0.5)
        .cast(VIPS_FORMAT_USHORT)
        .maplut(VImage(lut));
}

VImage colourMatrix(const VImage& rgb, const Matrix3& m, const std::array<double, 3>& offset) {
    // A copy, because new_matrix takes a non-const pointer.
    Matrix3 coefficients = m;
    const VImage matrix = VImage::new_matrix(3, 3, coefficients.data(), 9);
    VImage product = rgb.recomb(matrix);
    // A zero offset skips the extra linear operation.
    if (offset != std::array<double, 3>{0, 0, 0}) {
        product = product.linear({1, 1, 1}, {offset[0], offset[1], offset[2]});
    }
    return product;
}

namespace {
// What both kinds of kernel become: `row` gets each input's row (up to two), the output's
// row, their width, and where they start.
using InputsKernel =
    std::function<void(const uint8_t* const* in, uint8_t* out, int width, int x, int y)>;
// The rows array in generateRows has this many slots, so kernelOver passes at most two inputs.
constexpr int kMostKernelInputs = 2;

// libvips' side of a kernel: the inputs' regions over the output's, row by row.
int generateRows(VipsRegion* out, void* sequence, void*, void* kernel, gboolean*) {
    // The sequence is vips_start_many's null-terminated array of input regions, one per input.
    auto** in = static_cast<VipsRegion**>(sequence);
    const VipsRect& area = out->valid;
    int count = 0;
    // Each input is prepared over exactly the output's area, so row y of every input lines up with
    // row y of the output.
    for (; count < kMostKernelInputs && in[count]; ++count) {
        if (vips_region_prepare(in[count], &area)) {
            return -1;
        }
    }
    // takeOver and handOver bracket every run of the row kernel in this worker.
    VipsRuntime::takeOver();
    const InputsKernel& row = *static_cast<const InputsKernel*>(kernel);
    std::array<const uint8_t*, kMostKernelInputs> rows{};
    for (int y = area.top; y < area.top + area.height; ++y) {
        for (int i = 0; i < count; ++i) {
            rows[i] = VIPS_REGION_ADDR(in[i], area.left, y);
        }
        // x and y are the strip's left edge and the current row in image coordinates, for kernels
        // that depend on position.
        row(rows.data(), VIPS_REGION_ADDR(out, area.left, y), area.width, area.left, y);
    }
    VipsRuntime::handOver();
    return 0;
}

// Connected to the output's close signal in kernelOver, which hands it the heap-held kernel to
// free.
void deleteRowKernel(VipsImage*, void* kernel) {
    // After every worker's last run of it.
    VipsRuntime::takeOver();
    delete static_cast<InputsKernel*>(kernel);
}

// The output has the first input's form; `second` (null for none) is of the same size.
VImage kernelOver(const VImage& first, const VImage* second, InputsKernel row) {
    VipsImage* out = vips_image_new();
    // The array ends in null, so with no second input it holds only the first.
    VipsImage** in = vips_allocate_input_array(out, first.get_image(),
                                               second ? second->get_image() : nullptr, nullptr);
    // The output holds its inputs until it closes.
    for (int i = 0; in && in[i]; ++i) {
        g_object_ref(in[i]);
        vips_object_local(out, in[i]);
    }
    // Tiles of a few rows each, as the library's own point operations ask for.
    if (!in || vips_image_pipeline_array(out, VIPS_DEMAND_STYLE_THINSTRIP, in)) {
        // On failure the output is dropped, and with it the inputs already attached to it.
        g_object_unref(out);
        throw vips::VError();
    }
    // Held on the heap because workers run it when the image is computed, long after this call
    // returns.
    auto* kernel = new InputsKernel(std::move(row));
    g_signal_connect(out, "close", G_CALLBACK(deleteRowKernel), kernel);
    // The input array doubles as the start argument: each worker gets one region per input, and
    // generateRows receives the kernel as its second user pointer.
    if (vips_image_generate(out, vips_start_many, generateRows, vips_stop_many, in, kernel)) {
        g_object_unref(out);
        throw vips::VError();
    }
    return VImage(out);
}
} // namespace

VImage rowKernel(const VImage& bytes, RowKernel row) {
    return kernelOver(bytes, nullptr,
                      [row = std::move(row)](const uint8_t* const* in, uint8_t* out, int width,
                                             int x, int y) { row(in[0], out, width, x, y); });
}

VImage pairKernel(const VImage& a, const VImage& b, PairKernel row) {
    // Rows are walked byte for byte side by side, so the two images must match in size, band count
    // and format.
    if (a.width() != b.width() || a.height() != b.height() || a.bands() != b.bands() ||
        a.format() != b.format()) {
        throw vips::VError("pairKernel: the two images differ in size or form");
    }
    return kernelOver(a, &b,
                      [row = std::move(row)](const uint8_t* const* in, uint8_t* out, int width,
                                             int x,
                                             int y) { row(in[0], in[1], out, width, x, y); });
}

namespace {
CIImagePtr withBytes(VImage bytes, bool opaque, const CGRect& extent) {
    return CIImage::imageWithPipeline(CIImagePipeline::withBytes(std::move(bytes), opaque), extent);
}

bool isOpaque(const CIImage& image) {
    return image.pipeline().alpha() == CIAlpha::Opaque;
}
} // namespace

CIImagePtr affineColour(const CIImage& image, const Matrix3& m,
                        const std::array<double, 3>& offset) {
    // On a pipeline of bytes changeColourOnBytes applies the matrix pixel by pixel; a null result
    // sends the image down the float path instead.
    if (CIImagePtr changed = changeColourOnBytes(image, [m, offset](std::array<double, 3>& c) {
            c = {m[0] * c[0] + m[1] * c[1] + m[2] * c[2] + offset[0],
                 m[3] * c[0] + m[4] * c[1] + m[5] * c[2] + offset[1],
                 m[6] * c[0] + m[7] * c[1] + m[8] * c[2] + offset[2]};
        })) {
        return changed;
    }
    return mapColour(image, [&](const VImage& rgb) { return colourMatrix(rgb, m, offset); });
}

CIImagePtr curveColour(const CIImage& image, Curve f) {
    const std::optional<VImage>& bytes = image.pipeline().bytes();
    // Float pipelines get the table built now, while byte pipelines put off building it until a
    // kernel first needs it.
    if (!bytes) {
        const CurveTable table = curveTable(f);
        return mapColour(image, [&](const VImage& rgb) { return curve(rgb, table); });
    }
    // The kernel runs after this call returns, on several threads: it shares the table, made
    // by the first that needs it.
    struct SharedTable {
        Curve f;
        std::once_flag made;
        CurveTable table;
    };
    auto shared = std::make_shared<SharedTable>();
    shared->f = std::move(f);
    // Captures the shared state by pointer, so every copy of the kernel uses one table.
    const auto change = [shared](std::array<double, 3>& c) {
        std::call_once(shared->made, [&] { shared->table = curveTable(shared->f); });
        for (double& channel : c) {
            channel = lookUp(shared->table, channel);
        }
    };
    // Evaluates the curve at the table point that curvePointOf picks for each channel, rather than
    // going through the table.
    const auto atOwnPoint = [&](std::array<double, 3>& c) {
        for (double& channel : c) {
            channel = curveAt(shared->f, curvePointOf(channel));
        }
    };
    // Opaque pixels, nearly all of a photo, through a table of bytes made the same way.
    std::array<uint8_t, 256> opaque{};
    // For each grey level, the first output byte is that level's mapping; one table serves every
    // channel because the curve acts on each channel alone.
    for (int level = 0; level < 256; ++level) {
        const uint8_t grey[4] = {uint8_t(level), uint8_t(level), uint8_t(level), 255};
        uint8_t mapped[4];
        changeStraightPixel(grey, mapped, atOwnPoint);
        opaque[level] = mapped[0];
    }
    return withBytes(
        rowKernel(*bytes,
                  [change, opaque](const uint8_t* in, uint8_t* out, int width, int, int) {
                      for (int i = 0; i < width * 4; i += 4) {
                          // At alpha 255, straight and premultiplied bytes are equal, so the byte
                          // table applies directly; any other pixel goes through
                          // changeStraightPixel.
                          if (in[i + 3] == 255) {
                              out[i] = opaque[in[i]];
                              out[i + 1] = opaque[in[i + 1]];
                              out[i + 2] = opaque[in[i + 2]];
                              out[i + 3] = 255;
                          } else {
                              changeStraightPixel(in + i, out + i, change);
                          }
                      }
                  }),
        isOpaque(image), image.extent());
}

CIImagePtr movePixels(const CIImage& image, bool keepsOpaque, const CGRect& extent,
                      const std::function<VImage(const VImage&)>& move) {
    const CIImagePipeline& pipeline = image.pipeline();
    // A move that can expose transparent pixels (keepsOpaque false) gives up the opaque form, so
    // its result is premultiplied.
    const bool opaque = keepsOpaque && pipeline.alpha() == CIAlpha::Opaque;
    if (pipeline.bytes()) {
        // Bytes stay bytes: move works on the premultiplied B, G, R, A image and must keep that
        // layout.
        return withBytes(move(*pipeline.bytes()), opaque, extent);
    }
    return CIImage::imageWithPipeline(
        std::make_shared<CIImagePipeline>(
            move(opaque ? pipeline.pixels() : pipeline.premultiplied()),
            opaque ? CIAlpha::Opaque : CIAlpha::Premultiplied),
        extent);
}

CIImagePtr mapColour(const CIImage& image, const std::function<VImage(const VImage& rgb)>& colour) {
    const CIImagePipeline& pipeline = image.pipeline();
    std::shared_ptr<const CIImagePipeline> result;
    if (pipeline.alpha() == CIAlpha::Opaque) {
        // Opaque colour is already straight and three-banded, so colour gets it as it is.
        result = std::make_shared<CIImagePipeline>(colour(pipeline.pixels()), CIAlpha::Opaque);
    } else {
        const VImage straight = pipeline.straight();
        // colour sees only R, G and B; the alpha band is joined back unchanged and the result is
        // marked straight.
        const VImage rgb = straight.extract_band(0, VImage::option()->set("n", 3));
        result =
            std::make_shared<CIImagePipeline>(colour(rgb).bandjoin(straight[3]), CIAlpha::Straight);
    }
    return CIImage::imageWithPipeline(std::move(result), image.extent());
}

} // namespace CIKernels
