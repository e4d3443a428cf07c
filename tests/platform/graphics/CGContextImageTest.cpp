/*
 * Checks how the CGContext layer draws images, image masks, clip masks, tiled images and pattern
 * colours, reading pixels back from small contexts. Two helpers build premultiplied ARGB images
 * and one-row grey images from literal values. The tests contrast y-up bitmaps from
 * makeArgbContext with image contexts from createImageContext, whose user space is y-down, to pin
 * where an image's top row and a pattern's tiles land.
 */
#include "platform/graphics/CGContext.h"

#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An ARGB image of the given pixels, row by row from the top.
CGImageRef argbImage(size_t width, size_t height, const std::vector<uint32_t>& pixels) {
    // Copies each 32-bit pixel value byte for byte in host order; the stride of width * 4 assumes
    // no row padding and that pixels.size() equals width * height.
    std::vector<uint8_t> bytes(pixels.size() * 4);
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    return CGImage::create(width, height, CGImagePixelFormat::ARGB32Premultiplied, width * 4,
                           std::move(bytes));
}

CGImageRef grayImage(std::vector<uint8_t> samples) {
    size_t width = samples.size();
    return CGImage::create(width, 1, CGImagePixelFormat::Gray8, width, std::move(samples));
}

// The image's top row lands at the rectangle's maximum y. In a y-up bitmap that is the top, so the
// image is upright; in the y-down image context below it is the bottom, so the image is upside
// down.
TEST(CGContextImages, TopRowLandsAtMaxYUprightOnlyInYUpContexts) {
    CGImageRef redOverBlue = argbImage(1, 2, {kRed.value, kBlue.value});
    auto bitmap = makeArgbContext(1, 2);
    CGContextDrawImage(bitmap, CGRectMake(0, 0, 1, 2), redOverBlue);
    EXPECT_EQ(pixelAt(bitmap, 0, 0), kRed);
    EXPECT_EQ(pixelAt(bitmap, 0, 1), kBlue);

    auto flipped = CGContext::createImageContext(1, 2, 1, false);
    CGContextDrawImage(flipped, CGRectMake(0, 0, 1, 2), redOverBlue);
    EXPECT_EQ(pixelAt(flipped, 0, 0), kBlue);
    EXPECT_EQ(pixelAt(flipped, 0, 1), kRed);
}

TEST(CGContextImages, ScalesIntoTheRectangle) {
    auto c = makeArgbContext(4, 4);
    // Without interpolation, the two-pixel image scaled into 2 x 2 gives hard red and blue columns
    // instead of a blend.
    CGContextSetInterpolationQuality(c, kCGInterpolationNone);
    CGContextDrawImage(c, CGRectMake(1, 1, 2, 2), argbImage(2, 1, {kRed.value, kBlue.value}));
    EXPECT_EQ(paintedPixels(c), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    EXPECT_EQ(pixelAt(c, 1, 2), kRed);
    EXPECT_EQ(pixelAt(c, 2, 2), kBlue);
}

TEST(CGContextImages, GreyImagesAndImageMasks) {
    auto c = makeArgbContext(3, 1);
    CGContextDrawImage(c, CGRectMake(0, 0, 2, 1), grayImage({0x40, 0xff}));
    EXPECT_EQ(pixelAt(c, 0, 0), Argb{0xff404040});
    EXPECT_EQ(pixelAt(c, 1, 0), kWhite);

    // An image mask paints the fill colour where its samples are 0.
    auto masked = makeArgbContext(3, 1);
    CGContextSetRGBFillColor(masked, 0, 1, 0, 1);
    // With samples 0, 255, 0 the green fill shows at both zero samples and nothing shows at 255.
    CGContextDrawImage(masked, CGRectMake(0, 0, 3, 1), CGImage::createMask(3, 1, 3, {0, 255, 0}));
    EXPECT_EQ(pixelAt(masked, 0, 0), kGreen);
    EXPECT_EQ(pixelAt(masked, 1, 0), kClear);
    EXPECT_EQ(pixelAt(masked, 2, 0), kGreen);
}

TEST(CGContextImages, ClipToMaskBySampleAlphaOrImageMask) {
    struct Case {
        const char* name;
        CGImageRef mask; // two pixels, placed over the context's first two
        uint32_t alphas[4];
    } cases[] = {
        {"image mask paints where 0", CGImage::createMask(2, 1, 2, {0, 255}), {255, 0, 0, 0}},
        {"grey paints where white", grayImage({0, 255}), {0, 255, 0, 0}},
        {"grey paints in proportion", grayImage({128, 64}), {128, 64, 0, 0}},
        {"ARGB paints by alpha", argbImage(2, 1, {kBlack.value, 0}), {255, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = makeArgbContext(4, 1);
        // Saving first lets the restore below remove both the mask and the red fill colour.
        CGContextSaveGState(context);
        CGContextClipToMask(context, CGRectMake(0, 0, 2, 1), c.mask);
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        CGContextFillRect(context, CGRectMake(0, 0, 4, 1));
        for (size_t x = 0; x < 4; ++x) {
            EXPECT_NEAR(double(pixelAt(context, x, 0).alpha()), c.alphas[x], 1) << "pixel " << x;
        }
        CGContextRestoreGState(context);
        CGContextFillRect(context, CGRectMake(3, 0, 1, 1));
        // After the restore the fill colour is back to the default black, and pixel 3, outside the
        // mask rectangle, is no longer clipped away.
        EXPECT_EQ(pixelAt(context, 3, 0), kBlack) << "the mask ends with its state";
    }
}

TEST(CGContextImages, MasksMultiplyAndApplyToImages) {
    auto c = makeArgbContext(2, 1);
    // Clip masks multiply: pixel 0 gets 128 * 128 / 255, about 64, and pixel 1 gets 255 * 128 /
    // 255 = 128. The image drawn afterwards is limited just like a fill.
    CGContextClipToMask(c, CGRectMake(0, 0, 2, 1), grayImage({128, 255}));
    CGContextClipToMask(c, CGRectMake(0, 0, 2, 1), grayImage({128, 128}));
    CGContextDrawImage(c, CGRectMake(0, 0, 2, 1), argbImage(2, 1, {kRed.value, kRed.value}));
    EXPECT_NEAR(double(pixelAt(c, 0, 0).alpha()), 64, 1);
    EXPECT_NEAR(double(pixelAt(c, 1, 0).alpha()), 128, 1);
}

TEST(CGContextImages, TilesRepeatFromTheRectanglesOrigin) {
    CGImageRef redBlue = argbImage(2, 1, {kRed.value, kBlue.value});
    for (double originX : {0.0, 1.0}) {
        auto c = makeArgbContext(5, 1);
        CGContextDrawTiledImage(c, CGRectMake(originX, 0, 2, 1), redBlue);
        for (size_t x = 0; x < 5; ++x) {
            // Tiles cover the whole context, including the part left of the rectangle, and are
            // counted from its origin: with originX 1, pixel 1 is red and pixel 0 blue.
            bool red = (x + size_t(originX)) % 2 == 0;
            EXPECT_EQ(pixelAt(c, x, 0), red ? kRed : kBlue) << originX << " " << x;
        }
    }
}

TEST(CGContextImages, DestinationInMasksOnlyUnderTheImage) {
    auto c = makeArgbContext(4, 1);
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 4, 1));
    CGContextSetBlendMode(c, kCGBlendModeDestinationIn);
    // Destination-in keeps the blue where the image is opaque and clears it where the image alpha
    // is 0. Pixels beyond the image's rectangle are left untouched.
    CGContextDrawImage(c, CGRectMake(0, 0, 2, 1), argbImage(2, 1, {kBlack.value, 0}));
    EXPECT_EQ(pixelAt(c, 0, 0), kBlue);
    EXPECT_EQ(pixelAt(c, 1, 0), kClear);
    EXPECT_EQ(pixelAt(c, 2, 0), kBlue);
    EXPECT_EQ(pixelAt(c, 3, 0), kBlue);
}

TEST(CGContextImages, PatternColoursTileFromTheBaseSpaceOriginAndPhase) {
    // A 2 x 2 tile, red at its top left and blue elsewhere.
    CGImageRef tile = argbImage(2, 2, {kRed.value, kBlue.value, kBlue.value, kBlue.value});
    struct Case {
        const char* name;
        bool yUp;
        double contextScale;
        double patternScale;
        CGSize phase;
        std::vector<std::pair<int, int>> red; // of a 4 x 3 (device pixel) context
    } cases[] = {
        {"top-left context", false, 1, 1, {0, 0}, {{0, 0}, {2, 0}, {0, 2}, {2, 2}}},
        {"phase moves the tiles", false, 1, 1, {1, 1}, {{1, 1}, {3, 1}}},
        {"bottom-left context anchors at the bottom", true, 1, 1, {0, 0}, {{0, 1}, {2, 1}}},
        {"phase up in a y-up context", true, 1, 1, {0, 1}, {{0, 0}, {2, 0}, {0, 2}, {2, 2}}},
        {"scale 2 with a 1x pattern doubles the tile",
         false,
         2,
         1,
         {0, 0},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"scale 2 with a 2x pattern keeps pixels",
         false,
         2,
         2,
         {0, 0},
         {{0, 0}, {2, 0}, {0, 2}, {2, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The y-up cases ignore contextScale, which is 1 in each of them. At scale 2 a 1x pattern
        // pixel spans 2 x 2 device pixels, while a 2x pattern pixel spans one.
        auto context = c.yUp ? makeArgbContext(4, 3)
                             : CGContext::createImageContext(4, 3, c.contextScale, false);
        CGContextSetInterpolationQuality(context, kCGInterpolationNone);
        // In the y-up 3-row context the tiles start at base y 0, and the red top row of the first
        // tile covers y 1..2, device row 1. A phase of 1 upward moves the top rows to y 2..3 and
        // 0..1, which are rows 0 and 2.
        CGContextSetPatternPhase(context, c.phase);
        CGContextSetFillColorWithColor(context, CGColorCreatePattern(tile, c.patternScale));
        // The tiles stay put whatever the transform.
        CGContextTranslateCTM(context, 0.5, 0.25);
        CGContextScaleCTM(context, 3, 3);
        // Scaled by 3 and shifted, the rectangle still covers all 4 x 3 pixels, so only tile
        // placement decides the colours.
        CGContextFillRect(context, CGRectMake(-1, -1, 10, 10));
        std::vector<std::pair<int, int>> red;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                Argb p = pixelAt(context, size_t(x), size_t(y));
                EXPECT_TRUE(p == kRed || p == kBlue) << x << "," << y;
                if (p == kRed) {
                    red.emplace_back(x, y);
                }
            }
        }
        EXPECT_EQ(red, c.red);
    }
}

TEST(CGContextImages, PatternColoursKeepTheirAlpha) {
    CGImageRef red =
        CGImage::create(1, 1, CGImagePixelFormat::ARGB32Premultiplied, 4, {0, 0, 0xff, 0xff});
    auto c = makeArgbContext(2, 1);
    CGContextSetFillColorWithColor(c,
                                   CGColorCreateCopyWithAlpha(CGColorCreatePattern(red, 1), 0.5));
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    EXPECT_PRED3(nearlyEqual, pixelAt(c, 0, 0), Argb{0x80800000}, 1);
    EXPECT_EQ(pixelAt(c, 1, 0), kClear);
}

} // namespace
