/*
 * Applies named colour filters to small fixture pictures through the helpers from FilterTesting.h
 * and checks the result against the input pixel by pixel or against computed values. Most tests
 * walk a colour cube or grey ramp with forEachPixel, which pairs each output pixel with the input
 * pixel at the same place. toLinear decodes sRGB levels so that the exposure and tone-curve tests
 * can reason in linear light. The last test checks that colour filters work on straight colour and
 * premultiply it by the kept alpha again.
 */
#include "platform/coreimage/CIVector.h"
#include "tests/platform/coreimage/FilterTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace {

// sRGB decoding: a straight segment up to 0.04045, a 2.4 power above it; for example 0.5 gives
// ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214.
double toLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Each output pixel against the input pixel it came from.
void forEachPixel(const CGImageRef& in, const CGImageRef& out,
                  const std::function<void(Rgba in, Rgba out)>& check) {
    // An ASSERT here returns only from this helper, not from the test; the size checks come before
    // the loops so that pixelAt is never asked for a pixel the output lacks.
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width(), in->width());
    ASSERT_EQ(out->height(), in->height());
    for (size_t y = 0; y < in->height(); ++y) {
        for (size_t x = 0; x < in->width(); ++x) {
            // Names the pixel in any failure that the check raises.
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            check(channels(in->pixelAt(x, y)), channels(out->pixelAt(x, y)));
        }
    }
}

TEST(CIColorFiltersTest, InvertIsExact) {
    const CGImageRef cube = colourCube();
    forEachPixel(cube, applyFilter("CIColorInvert", cube), [](Rgba in, Rgba out) {
        EXPECT_EQ(out.r, 255 - in.r);
        EXPECT_EQ(out.g, 255 - in.g);
        EXPECT_EQ(out.b, 255 - in.b);
        EXPECT_EQ(out.a, 255);
    });
}

TEST(CIColorFiltersTest, GreyLooksGiveGreys) {
    const CGImageRef cube = colourCube();
    for (const char* look : {"CIPhotoEffectNoir", "CIPhotoEffectMono", "CIPhotoEffectTonal"}) {
        SCOPED_TRACE(look);
        forEachPixel(cube, applyFilter(look, cube), [](Rgba, Rgba out) {
            EXPECT_EQ(out.r, out.g);
            EXPECT_EQ(out.g, out.b);
        });
    }
}

TEST(CIColorFiltersTest, ColourLooksKeepTheirCharacter) {
    const CGImageRef grey = opaquePicture(1, 3, [](size_t, size_t y) {
        // Row 0 is black, row 1 mid grey (128) and row 2 white; the loop below reads rows 0 and 1
        // as black and mid.
        const uint32_t v = y == 0 ? 0 : y == 1 ? 128 : 255;
        return v << 16 | v << 8 | v;
    });
    struct Case {
        const char* look;
        bool warm;       // red above blue on mid grey
        bool cool;       // blue above red on mid grey
        bool fadedBlack; // black lifted
    };
    const Case cases[] = {
        {"CIPhotoEffectInstant", true, false, true},   {"CIPhotoEffectProcess", false, true, false},
        {"CIPhotoEffectTransfer", true, false, false}, {"CIPhotoEffectChrome", false, false, false},
        {"CIPhotoEffectFade", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        const CGImageRef out = applyFilter(c.look, grey);
        ASSERT_TRUE(out);
        const Rgba black = channels(out->pixelAt(0, 0)), mid = channels(out->pixelAt(0, 1));
        EXPECT_EQ(mid.r > mid.b, c.warm);
        EXPECT_EQ(mid.b > mid.r, c.cool);
        // Black counts as lifted once its darkest channel reaches level 8.
        EXPECT_EQ(std::min({black.r, black.g, black.b}) >= 8, c.fadedBlack);
    }
    // Chrome is more saturated than the original.
    const CGImageRef muted = opaquePicture(1, 1, [](size_t, size_t) { return 0xa08060u; });
    const Rgba chrome = channels(applyFilter("CIPhotoEffectChrome", muted)->pixelAt(0, 0));
    // The original's red minus blue is 160 - 96 = 64; chrome must spread them wider than that.
    EXPECT_GT(chrome.r - chrome.b, 0xa0 - 0x60);
}

TEST(CIColorFiltersTest, SepiaOfWhiteAndBlack) {
    const CGImageRef picture =
        opaquePicture(2, 1, [](size_t x, size_t) { return x == 0 ? 0xffffffu : 0x000000u; });
    const CGImageRef out = applyFilter("CISepiaTone", picture);
    ASSERT_TRUE(out);
    const Rgba white = channels(out->pixelAt(0, 0)), black = channels(out->pixelAt(1, 0));
    // White turns cream: full red and green, less blue.
    EXPECT_EQ(white.r, 255);
    EXPECT_EQ(white.g, 255);
    EXPECT_EQ(white.b, 239);
    EXPECT_EQ(black.r + black.g + black.b, 0);
    // At intensity 0 nothing changes.
    EXPECT_EQ(pixelsOf(*applyFilter("CISepiaTone", picture, {{"inputIntensity", number(0)}})),
              pixelsOf(*picture));
}

TEST(CIColorFiltersTest, ExposureScalesLinearLight) {
    const CGImageRef ramp = greyRamp();
    for (double ev : {1.0, -1.0}) {
        SCOPED_TRACE(ev);
        forEachPixel(ramp, applyFilter("CIExposureAdjust", ramp, {{"inputEV", number(ev)}}),
                     [ev](Rgba in, Rgba out) {
                         // Input level 128 is about 0.216 in linear light; EV 1 doubles it to
                         // 0.432 and EV -1 halves it. Results above 1 are clipped, because the
                         // output cannot go past white.
                         const double expected =
                             std::min(1.0, toLinear(in.r / 255.0) * std::exp2(ev));
                         // One step of 8 bits either way, in linear light.
                         const double step = toLinear(std::min(255, out.r + 1) / 255.0) -
                                             toLinear(std::max(0, out.r - 1) / 255.0);
                         EXPECT_NEAR(toLinear(out.r / 255.0), expected, step);
                     });
    }
}

TEST(CIColorFiltersTest, PosterizeGivesItsLevels) {
    const CGImageRef ramp = greyRamp();
    struct Case {
        double levels;
        std::set<int> values;
    };
    // One level gives the same two values as two levels; three levels add 128.
    const Case cases[] = {{2, {0, 255}}, {3, {0, 128, 255}}, {1, {0, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        std::set<int> seen;
        forEachPixel(ramp,
                     applyFilter("CIColorPosterize", ramp, {{"inputLevels", number(c.levels)}}),
                     [&](Rgba in, Rgba out) {
                         seen.insert(out.r);
                         // Only two levels have their threshold pinned: input below 128 goes to 0,
                         // the rest to 255.
                         if (c.levels == 2) {
                             EXPECT_EQ(out.r, in.r < 128 ? 0 : 255);
                         }
                     });
        EXPECT_EQ(seen, c.values);
    }
}

TEST(CIColorFiltersTest, ToneCurvesRoundTrip) {
    const CGImageRef ramp = greyRamp();
    const CGImageRef linear = applyFilter("CISRGBToneCurveToLinear", ramp);
    forEachPixel(ramp, linear, [](Rgba in, Rgba out) {
        EXPECT_NEAR(out.r, std::round(toLinear(in.r / 255.0) * 255), 1);
    });
    // Back through the inverse curve: dark greys were merged by the 8-bit linear step.
    forEachPixel(ramp, applyFilter("CILinearToSRGBToneCurve", linear),
                 [](Rgba in, Rgba out) { EXPECT_NEAR(out.r, in.r, in.r < 64 ? 13 : 2); });
}

TEST(CIColorFiltersTest, HueTurnsAboutTheGreyAxis) {
    const CGImageRef primaries = opaquePicture(4, 1, [](size_t x, size_t) {
        const uint32_t colours[] = {0xff0000u, 0x00ff00u, 0x0000ffu, 0x808080u};
        return colours[x];
    });
    const CGImageRef third =
        applyFilter("CIHueAdjust", primaries, {{"inputAngle", number(2 * std::numbers::pi / 3)}});
    ASSERT_TRUE(third);
    // Pixels read as 0xAARRGGBB: alpha ff, then red, green and blue.
    EXPECT_EQ(third->pixelAt(0, 0), 0xff00ff00u); // red to green
    EXPECT_EQ(third->pixelAt(1, 0), 0xff0000ffu); // green to blue
    EXPECT_EQ(third->pixelAt(2, 0), 0xffff0000u); // blue to red
    EXPECT_EQ(third->pixelAt(3, 0), 0xff808080u); // grey stays
}

TEST(CIColorFiltersTest, NeutralSettingsChangeNothing) {
    const CGImageRef cube = colourCube();
    // No parameters are passed, so each filter's defaults must leave the cube within one level.
    const char* filters[] = {"CIHueAdjust",      "CIHighlightShadowAdjust", "CIColorControls",
                             "CIExposureAdjust", "CIGammaAdjust",           "CIToneCurve"};
    for (const char* name : filters) {
        SCOPED_TRACE(name);
        forEachPixel(cube, applyFilter(name, cube), [](Rgba in, Rgba out) {
            EXPECT_NEAR(out.r, in.r, 1);
            EXPECT_NEAR(out.g, in.g, 1);
            EXPECT_NEAR(out.b, in.b, 1);
        });
    }
}

TEST(CIColorFiltersTest, ColourControls) {
    const CGImageRef cube = colourCube();
    // Saturation 0 gives luma grey.
    forEachPixel(cube, applyFilter("CIColorControls", cube, {{"inputSaturation", number(0)}}),
                 [](Rgba in, Rgba out) {
                     EXPECT_EQ(out.r, out.g);
                     EXPECT_EQ(out.g, out.b);
                     // Rec. 709 luma weights applied directly to the gamma-encoded levels; for
                     // example pure green gives 0.7152 × 255 ≈ 182.
                     EXPECT_NEAR(out.r, 0.2126 * in.r + 0.7152 * in.g + 0.0722 * in.b, 1);
                 });
    // Contrast 2 doubles distances from mid grey; brightness adds.
    forEachPixel(cube,
                 applyFilter("CIColorControls", cube,
                             {{"inputContrast", number(2)}, {"inputBrightness", number(0.1)}}),
                 [](Rgba in, Rgba out) {
                     // Level 200 is 0.784; adding 0.1 and doubling the distance from 0.5 gives
                     // 1.269, which clamps to 255.
                     const double expected = (in.r / 255.0 + 0.1 - 0.5) * 2 + 0.5;
                     EXPECT_NEAR(out.r, std::round(std::clamp(expected, 0.0, 1.0) * 255), 1);
                 });
}

TEST(CIColorFiltersTest, GammaRaisesToThePower) {
    const CGImageRef ramp = greyRamp();
    forEachPixel(
        ramp, applyFilter("CIGammaAdjust", ramp, {{"inputPower", number(2.25)}}),
        [](Rgba in, Rgba out) { EXPECT_NEAR(out.r, std::pow(in.r / 255.0, 2.25) * 255, 1); });
}

TEST(CIColorFiltersTest, ToneCurvePassesThroughItsPoints) {
    const CGImageRef ramp = greyRamp();
    // Points out of order: the curve sorts them by x; it is level beyond its ends.
    const Parameters points{{"inputPoint0", CIVector::vectorWithXY(0.2, 0.1)},
                            {"inputPoint1", CIVector::vectorWithXY(0.6, 0.8)},
                            {"inputPoint2", CIVector::vectorWithXY(0.4, 0.3)},
                            {"inputPoint3", CIVector::vectorWithXY(0.8, 0.85)},
                            {"inputPoint4", CIVector::vectorWithXY(0.9, 0.9)}};
    const CGImageRef out = applyFilter("CIToneCurve", ramp, points);
    ASSERT_TRUE(out);
    // The ramp holds level g at pixel (g % 16, g / 16); for example level 153 is at (9, 9).
    const auto at = [&](int grey) { return channels(out->pixelAt(grey % 16, grey / 16)).r; };
    // The greys 51, 102, 153 and 204 are 0.2, 0.4, 0.6 and 0.8 exactly, the curve's x values. Each
    // expected level is y × 255 rounded, for example 0.1 × 255 = 25.5, which rounds to 26.
    EXPECT_EQ(at(0), 26);    // level at 0.1 before the first point
    EXPECT_EQ(at(51), 26);   // (0.2, 0.1)
    EXPECT_EQ(at(102), 77);  // (0.4, 0.3)
    EXPECT_EQ(at(153), 204); // (0.6, 0.8)
    EXPECT_EQ(at(204), 217); // (0.8, 0.85)
    EXPECT_EQ(at(255), 230); // level at 0.9 after the last
    // Monotone points give a monotone curve that stays between its neighbours.
    for (int grey = 1; grey < 256; ++grey) {
        EXPECT_GE(at(grey), at(grey - 1)) << grey;
    }
}

TEST(CIColorFiltersTest, ShadowAmountLiftsDarkTonesMost) {
    const CGImageRef ramp = greyRamp();
    forEachPixel(ramp,
                 applyFilter("CIHighlightShadowAdjust", ramp, {{"inputShadowAmount", number(1)}}),
                 [](Rgba in, Rgba out) {
                     EXPECT_GE(out.r, in.r);
                     // Black and white stay fixed. Level 64 gains more than 40 levels, while level
                     // 200 gains fewer than 15.
                     if (in.r == 0 || in.r == 255) {
                         EXPECT_EQ(out.r, in.r);
                     }
                     if (in.r == 64) {
                         EXPECT_GT(out.r - in.r, 40);
                     }
                     if (in.r == 200) {
                         EXPECT_LT(out.r - in.r, 15);
                     }
                 });
}

TEST(CIColorFiltersTest, HighlightShadowGivesTheSameOnBytesAsOnSamples) {
    // A bitmap's pixels are held as bytes; a glow that adds nothing hands on float samples.
    const CGImageRef cube = colourCube();
    // Radius and intensity 0 make the glow add nothing, so `samples` holds the cube's pixels in a
    // different storage; only that storage differs between the two paths.
    const CIImagePtr samples =
        filtered("CIBloom", cube, {{"inputRadius", number(0)}, {"inputIntensity", number(0)}});
    for (double shadow : {-1.0, 0.6}) {
        SCOPED_TRACE(shadow);
        const Parameters parameters{{"inputShadowAmount", number(shadow)},
                                    {"inputHighlightAmount", number(0.4)}};
        CIFilterPtr filter = CIFilter::filterWithName("CIHighlightShadowAdjust");
        filter->setValueForKey(samples, kCIInputImageKey);
        for (const auto& [key, value] : parameters) {
            filter->setValueForKey(value, key);
        }
        // The byte path's result is passed as the first image and the samples path's as the
        // second; both must agree to one level per channel.
        forEachPixel(applyFilter("CIHighlightShadowAdjust", cube, parameters),
                     renderWhole(filter->outputImage()), [](Rgba bytes, Rgba floats) {
                         EXPECT_NEAR(bytes.r, floats.r, 1);
                         EXPECT_NEAR(bytes.g, floats.g, 1);
                         EXPECT_NEAR(bytes.b, floats.b, 1);
                     });
    }
}

TEST(CIColorFiltersTest, ColourFiltersKeepAlpha) {
    // Half-transparent red and a clear pixel.
    const CGImageRef picture =
        makeImage(2, 1, CGImagePixelFormat::ARGB32Premultiplied,
                  [](size_t x, size_t) { return x == 0 ? 0x80800000u : 0u; });
    const CGImageRef inverted = applyFilter("CIColorInvert", picture);
    ASSERT_TRUE(inverted);
    // Straight red (1, 0, 0) inverts to cyan (0, 1, 1), premultiplied by its alpha again.
    EXPECT_EQ(inverted->pixelAt(0, 0), 0x80008080u);
    // Only the clear pixel's alpha is checked; it must stay 0.
    EXPECT_EQ(inverted->pixelAt(1, 0) >> 24, 0u);
    // Colour pushed past white is clipped to the alpha.
    const CGImageRef bright =
        applyFilter("CIColorControls", picture, {{"inputBrightness", number(1)}});
    ASSERT_TRUE(bright);
    // Brightness 1 makes straight red (2, 1, 1); each channel clips to 1 and is premultiplied back
    // to 0x80.
    EXPECT_EQ(bright->pixelAt(0, 0), 0x80808080u);
    // A curve on translucent pixels: straight (0.5, 0.25, 0) in two levels is red.
    const CGImageRef dim = makeImage(2, 1, CGImagePixelFormat::ARGB32Premultiplied,
                                     [](size_t x, size_t) { return x == 0 ? 0x80402000u : 0u; });
    const CGImageRef posterized =
        applyFilter("CIColorPosterize", dim, {{"inputLevels", number(2)}});
    ASSERT_TRUE(posterized);
    EXPECT_EQ(posterized->pixelAt(0, 0), 0x80800000u);
    EXPECT_EQ(posterized->pixelAt(1, 0), 0u);
}

} // namespace
