/*
 * Checks vImageConvolve_ARGB8888 against naiveConvolve, a reference convolution written out tap by
 * tap. The first test runs a table of cases, each with seeded noisy pixels and a seeded random
 * kernel, and compares every output row. Destination bytes start out filled with
 * kConvolveUntouched, so any byte written outside the region shows up. The other tests cover three
 * things: a caller's unaligned temporary buffer gives the same result as the library's own, a very
 * tall kernel over a two-row picture asks for only a small buffer, and bad arguments return error
 * values while the destination stays untouched.
 */
#include "platform/accelerate/vImageConvolution.h"
#include "tests/support/NaiveBoxBlur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kConvolveUntouched = 0xab;

// Points the vImage_Buffer at the pixels' own bytes, in the field order data, height, width,
// rowBytes, so the convolution writes straight into the TestPixels.
vImage_Buffer convolveBufferOf(TestPixels& pixels) {
    return {pixels.data(), pixels.height, pixels.width, pixels.rowBytes};
}

// The convolution written out: every kernel weight for every pixel, coordinates clamped to
// the edges, the sum divided with halves rounded away from zero.
TestPixels naiveConvolve(const TestPixels& source, size_t x0, size_t y0, size_t width,
                         size_t height, const std::vector<int16_t>& kernel, int kernelHeight,
                         int kernelWidth, int divisor) {
    // Rows are packed at width * 4 bytes with no padding, so the tests compare only the first
    // width * 4 bytes of each result row against it.
    TestPixels out{width, height, width * 4, std::vector<uint8_t>(width * height * 4)};
    // A divisor of zero is taken as one, matching the case "divisor zero counts as one".
    const double div = divisor == 0 ? 1 : divisor;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            for (size_t c = 0; c < 4; ++c) {
                long long sum = 0;
                for (int i = 0; i < kernelHeight; ++i) {
                    for (int j = 0; j < kernelWidth; ++j) {
                        // Source coordinates are offset by the region origin and clamped to the
                        // picture, which repeats edge pixels. For example, y0 + y = 0, i = 0 and a
                        // kernel 5 high give 0 + 0 - 2 = -2, which clamps to row 0.
                        const long long sy = std::clamp<long long>(
                            static_cast<long long>(y0 + y) + i - kernelHeight / 2, 0,
                            static_cast<long long>(source.height) - 1);
                        const long long sx = std::clamp<long long>(
                            static_cast<long long>(x0 + x) + j - kernelWidth / 2, 0,
                            static_cast<long long>(source.width) - 1);
                        // The products fit in int, but their sum needs 64 bits. With 17 by 17
                        // weights up to 32767 over bytes of 255, the sum can reach 289 * 32767 *
                        // 255 = 2,414,764,065, which is past 2^31.
                        sum += kernel[i * kernelWidth + j] * source.row(sy)[sx * 4 + c];
                    }
                }
                // std::round takes halves away from zero. A sum of -75 over -50 is 1.5 and rounds
                // to 2. A sum of 25 over -50 is -0.5 and rounds to -1, which the clamp below turns
                // into 0.
                const double value = std::round(static_cast<double>(sum) / div);
                // Clamping before the narrowing cast makes negative values 0 and large values 255
                // instead of wrapping.
                out.bytes[y * width * 4 + x * 4 + c] =
                    static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
            }
        }
    }
    return out;
}

// Seeding the generator makes each case's kernel the same on every run. The weights are drawn from
// [low, high] inclusive, and every range in the table fits int16_t.
std::vector<int16_t> randomKernel(size_t count, int low, int high, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> weight(low, high);
    std::vector<int16_t> kernel(count);
    for (auto& w : kernel) {
        w = static_cast<int16_t>(weight(random));
    }
    return kernel;
}

// A zero roiWidth or roiHeight means the whole picture. padding is the extra bytes at the end of
// each row, in both source and destination.
struct ConvolveCase {
    const char* name;
    size_t width, height;
    int kernelHeight, kernelWidth;
    int low, high; // weights drawn from [low, high]
    int divisor;   // 0: the sum of the weights
    size_t x0 = 0, y0 = 0, roiWidth = 0, roiHeight = 0, padding = 0;
    // The kernel made the same turned half a turn about its centre, as blurs' kernels are.
    bool symmetric = false;
};

TEST(Convolve, MatchesTheConvolutionWrittenOut) {
    // Fields are given in declaration order. For example, "region inside, padded rows" is a 20x16
    // picture with a kernel 5 high and 7 wide, weights 0 to 30, and the weight sum as divisor,
    // over an 8x6 region at (5, 7) with 12 padding bytes per row. "Region at the far corner" ends
    // exactly at column 20 and row 16.
    const ConvolveCase cases[] = {
        {"one weight", 9, 7, 1, 1, 3, 3, 3},
        {"three by three", 17, 9, 3, 3, 0, 20, 0},
        {"vertical", 16, 12, 9, 1, 0, 255, 0},
        {"horizontal", 16, 12, 1, 15, 0, 255, 0},
        {"sharpening, negative weights", 14, 10, 3, 5, -40, 60, 0},
        {"negative divisor", 8, 6, 3, 3, -30, 5, -50},
        {"divisor zero counts as one", 8, 6, 3, 3, -1, 1, 0},
        {"kernel larger than the picture", 5, 4, 11, 9, 0, 9, 0},
        {"wide weights need 64-bit sums", 12, 9, 17, 17, 30000, 32767, 1 << 24},
        {"region inside, padded rows", 20, 16, 5, 7, 0, 30, 0, 5, 7, 8, 6, 12},
        {"region at the far corner", 20, 16, 9, 3, 1, 4, 0, 12, 10, 8, 6},
        // Large enough to be split into bands of rows on several threads.
        {"region of a large picture", 200, 150, 15, 15, 0, 40, 0, 10, 7, 170, 130, 8},
        // Symmetric kernels, each tap taken with its mirror image: vertical and horizontal
        // blurs wider than the picture's rows are long, a whole pass and a region, rows
        // whose length leaves channels past the last whole step, negative weights.
        {"symmetric vertical", 13, 40, 61, 1, 0, 255, 0, 0, 0, 0, 0, 0, true},
        {"symmetric horizontal", 70, 9, 1, 61, 0, 255, 0, 0, 0, 0, 0, 4, true},
        {"symmetric, region", 41, 33, 9, 1, 1, 255, 0, 3, 5, 37, 20, 0, true},
        {"symmetric two-dimensional", 23, 19, 5, 7, -40, 90, 0, 0, 0, 0, 0, 0, true},
        {"symmetric, one weight", 11, 5, 1, 1, 7, 7, 7, 0, 0, 0, 0, 0, true},
        {"symmetric, large picture", 300, 200, 21, 1, 0, 255, 0, 0, 0, 0, 0, 0, true},
    };
    // Each case uses one seed for both its pixels and its kernel, then advances it, so no two
    // cases share data.
    uint32_t seed = 1;
    for (const ConvolveCase& k : cases) {
        SCOPED_TRACE(k.name);
        TestPixels source = noisyPixels(k.width, k.height, seed, k.width * 4 + k.padding);
        auto kernel = randomKernel(static_cast<size_t>(k.kernelHeight) * k.kernelWidth, k.low,
                                   k.high, seed++);
        if (k.symmetric) {
            // Copies the first half of the weights onto the last half in reverse, so kernel[n - 1
            // - i] equals kernel[i]. With 61 weights, weights 0 to 29 land on 60 down to 31, and
            // weight 30 keeps its own value.
            std::copy(kernel.begin(), kernel.begin() + kernel.size() / 2, kernel.rbegin());
        }
        int divisor = k.divisor;
        // A zero divisor in the table stands for the sum of the weights. Only the named case
        // passes zero through, to check that the library treats it as one.
        if (divisor == 0 && std::string(k.name) != "divisor zero counts as one") {
            for (int16_t w : kernel) {
                divisor += w;
            }
        }
        const size_t width = k.roiWidth ? k.roiWidth : k.width;
        const size_t height = k.roiHeight ? k.roiHeight : k.height;
        const TestPixels expected = naiveConvolve(source, k.x0, k.y0, width, height, kernel,
                                                  k.kernelHeight, k.kernelWidth, divisor);
        // The destination gets the same padding as the source and is filled with the marker, so
        // the loop below can check that the padding was left alone.
        TestPixels result{
            width, height, width * 4 + k.padding,
            std::vector<uint8_t>((width * 4 + k.padding) * height, kConvolveUntouched)};
        vImage_Buffer src = convolveBufferOf(source), dest = convolveBufferOf(result);
        // A null temporary buffer leaves allocation to the library. kvImageEdgeExtend matches the
        // clamping in naiveConvolve.
        ASSERT_EQ(vImageConvolve_ARGB8888(&src, &dest, nullptr, k.x0, k.y0, kernel.data(),
                                          static_cast<uint32_t>(k.kernelHeight),
                                          static_cast<uint32_t>(k.kernelWidth), divisor, nullptr,
                                          kvImageEdgeExtend),
                  kvImageNoError);
        for (size_t y = 0; y < height; ++y) {
            ASSERT_EQ(0, std::memcmp(result.row(y), expected.row(y), width * 4)) << "row " << y;
            // Every byte past the region's width * 4, up to rowBytes, must still hold the marker.
            for (size_t i = width * 4; i < result.rowBytes; ++i) {
                ASSERT_EQ(result.row(y)[i], kConvolveUntouched) << "padding of row " << y;
            }
        }
    }
}

TEST(Convolve, UsesTheCallersTemporaryBuffer) {
    // A small call, and one large enough to give each band of rows its share of the buffer.
    for (const auto& [width, height] : {std::pair<size_t, size_t>{23, 19}, {180, 140}}) {
        SCOPED_TRACE(width);
        TestPixels source = noisyPixels(width, height, 5);
        const auto kernel = randomKernel(7 * 5, 0, 50, 9);
        TestPixels first{width, height, width * 4, std::vector<uint8_t>(width * 4 * height)};
        TestPixels second = first;
        vImage_Buffer src = convolveBufferOf(source), a = convolveBufferOf(first),
                      b = convolveBufferOf(second);
        // With kvImageGetTempBufferSize set, vImage returns the size the buffer needs instead of
        // convolving.
        const vImage_Error size =
            vImageConvolve_ARGB8888(&src, &a, nullptr, 0, 0, kernel.data(), 7, 5, 500, nullptr,
                                    kvImageEdgeExtend | kvImageGetTempBufferSize);
        ASSERT_GT(size, 0);
        // Exactly the size asked for, offset by one byte: the buffer need not be aligned.
        std::vector<uint8_t> temp(static_cast<size_t>(size) + 1, 0xee);
        // The one-byte offset makes the buffer pointer unaligned.
        ASSERT_EQ(vImageConvolve_ARGB8888(&src, &a, temp.data() + 1, 0, 0, kernel.data(), 7, 5, 500,
                                          nullptr, kvImageEdgeExtend),
                  kvImageNoError);
        ASSERT_EQ(vImageConvolve_ARGB8888(&src, &b, nullptr, 0, 0, kernel.data(), 7, 5, 500,
                                          nullptr, kvImageEdgeExtend),
                  kvImageNoError);
        // The convolution using the caller's buffer must match the one where the library allocates
        // its own.
        EXPECT_EQ(first.bytes, second.bytes);
    }
}

// A kernel 4001 tall over a picture 2 rows high needs a temporary buffer sized by the picture's
// rows, not the kernel's. With all weights 1 and divisor 4001, output row 0 is round((2001 * row0
// + 2000 * row1) / 4001): the clamped taps at offsets -2000 through 0 all read row 0.
TEST(Convolve, ATallKernelOverAShortPictureHoldsOnlyItsRows) {
    TestPixels source = noisyPixels(5, 2, 11);
    const std::vector<int16_t> kernel(4001, 1);
    TestPixels ours{5, 2, 20, std::vector<uint8_t>(40)};
    vImage_Buffer src = convolveBufferOf(source), dest = convolveBufferOf(ours);
    const vImage_Error size =
        vImageConvolve_ARGB8888(&src, &dest, nullptr, 0, 0, kernel.data(), 4001, 1, 4001, nullptr,
                                kvImageEdgeExtend | kvImageGetTempBufferSize);
    EXPECT_LT(size, 1024);
    ASSERT_EQ(vImageConvolve_ARGB8888(&src, &dest, nullptr, 0, 0, kernel.data(), 4001, 1, 4001,
                                      nullptr, kvImageEdgeExtend),
              kvImageNoError);
    const TestPixels expected = naiveConvolve(source, 0, 0, 5, 2, kernel, 4001, 1, 4001);
    EXPECT_EQ(ours.bytes, expected.bytes);
}

TEST(Convolve, BadArgumentsAreErrorValuesAndLeaveTheDestination) {
    TestPixels source = noisyPixels(12, 10, 3);
    TestPixels result{12, 10, 48, std::vector<uint8_t>(480, kConvolveUntouched)};
    vImage_Buffer src = convolveBufferOf(source), dest = convolveBufferOf(result);
    // This buffer starts one row into the source and covers 9 rows, so its memory overlaps src.
    // That overlap should give kvImageOutOfPlaceOperationRequired.
    vImage_Buffer inPlace = src;
    inPlace.data = source.data() + source.rowBytes;
    inPlace.height = 9;
    const int16_t kernel[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    struct Bad {
        const char* what;
        const int16_t* kernel;
        uint32_t kernelHeight, kernelWidth;
        const vImage_Buffer* dest;
        vImage_Flags flags;
        vImage_Error expected;
    };
    // Each case breaks one thing only: a null kernel, an even kernel width of 4, no edge flag, or
    // an overlapping destination.
    const Bad cases[] = {
        {"no kernel", nullptr, 3, 3, &dest, kvImageEdgeExtend, kvImageNullPointerArgument},
        {"even kernel", kernel, 1, 4, &dest, kvImageEdgeExtend, kvImageInvalidKernelSize},
        {"no edge style", kernel, 3, 3, &dest, kvImageNoFlags, kvImageInvalidEdgeStyle},
        {"overlapping buffers", kernel, 3, 3, &inPlace, kvImageEdgeExtend,
         kvImageOutOfPlaceOperationRequired},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.what);
        EXPECT_EQ(vImageConvolve_ARGB8888(&src, bad.dest, nullptr, 0, 0, bad.kernel,
                                          bad.kernelHeight, bad.kernelWidth, 9, nullptr, bad.flags),
                  bad.expected);
        // After each failing call the destination must still hold only the marker, so the error
        // comes before any write.
        EXPECT_EQ(result.bytes, std::vector<uint8_t>(result.bytes.size(), kConvolveUntouched));
    }
}

} // namespace
