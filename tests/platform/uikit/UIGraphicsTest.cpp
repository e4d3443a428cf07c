/*
 * Tests the per-thread stack of current graphics contexts and the bitmap image contexts begun on
 * it. Each test begins image contexts, draws and takes images with
 * UIGraphicsGetCGImageFromCurrentImageContext, then ends them in reverse order so the stack is
 * empty again afterwards. A bitmap pushed with UIGraphicsPushContext shares the same stack but
 * only UIGraphicsPopContext removes it. Ending an image context while such a bitmap is on top logs
 * one line and leaves the stack unchanged. One test changes the main screen's scale and sets it
 * back to 2 at its end, so later tests see the same screen.
 */
#include "platform/uikit/UIGraphics.h"

#include "platform/uikit/UIScreen.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Builds a stack of image context, pushed plain bitmap and a second image context, then unwinds
// it, checking at each step what the top of the stack reports.
TEST(UIGraphics, ContextsStackPerThread) {
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    UIGraphicsBeginImageContextWithOptions({4, 4}, false, 1);
    CGContextRef outer = UIGraphicsGetCurrentContext();
    ASSERT_NE(outer, nullptr);

    auto bitmap = makeArgbContext(2, 2);
    UIGraphicsPushContext(bitmap);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), bitmap);
    EXPECT_EQ(UIGraphicsGetCGImageFromCurrentImageContext(), nullptr); // not an image context
    // A pushed bitmap is not an image context, so the scale query gives 0 rather than the outer
    // context's 1.
    EXPECT_EQ(UIGraphicsGetCurrentImageContextScale(), 0);

    UIGraphicsBeginImageContextWithOptions({1, 1}, false, 3);
    EXPECT_EQ(UIGraphicsGetCurrentImageContextScale(), 3);
    CGContextRef inner = UIGraphicsGetCurrentContext();
    EXPECT_NE(inner, outer);

    CGContextRef seenByAnotherThread = inner;
    // A new thread starts with an empty stack, so it sees null even while three contexts are
    // current here; the join finishes the lambda before the value is checked.
    std::thread([&] { seenByAnotherThread = UIGraphicsGetCurrentContext(); }).join();
    EXPECT_EQ(seenByAnotherThread, nullptr);

    UIGraphicsEndImageContext();
    {
        // The refused end is reported by exactly one log line, and the bitmap stays current.
        CapturedLog log;
        UIGraphicsEndImageContext(); // the pushed bitmap is on top: not ended
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(UIGraphicsGetCurrentContext(), bitmap);
    UIGraphicsPopContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    // Ending the outer image context after the pop leaves the stack empty, as it was at the start.
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

// Pixel sizes are point sizes times the scale, rounded up. For example, 10.5 by 3 at 2x gives 21
// by 6, and 0.3 at 3x is 0.9, which becomes 1. Scale 0 takes the main screen's 3 set below, so 2
// by 1 points become 6 by 3. Opaque contexts use RGB24 and start black; the others start clear.
TEST(UIGraphics, ImageContextSizesScalesAndStartingPixels) {
    struct Case {
        const char* name;
        CGSize size;
        bool opaque;
        double scale;
        size_t width, height;
        double expectedScale;
        CGImagePixelFormat format;
        Argb start;
    } cases[] = {
        {"transparent at 2x",
         {10.5, 3},
         false,
         2,
         21,
         6,
         2,
         CGImagePixelFormat::ARGB32Premultiplied,
         kClear},
        {"opaque starts black", {2, 2}, true, 1, 2, 2, 1, CGImagePixelFormat::RGB24, kBlack},
        {"fractions round up",
         {0.3, 0.3},
         false,
         3,
         1,
         1,
         3,
         CGImagePixelFormat::ARGB32Premultiplied,
         kClear},
        {"scale 0 is the screen's",
         {2, 1},
         false,
         0,
         6,
         3,
         3,
         CGImagePixelFormat::ARGB32Premultiplied,
         kClear},
    };
    // Screen scale 3 feeds the scale-0 case; it is put back to 2 after the loop.
    UIScreen::configureMainScreen({375, 667}, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UIGraphicsBeginImageContextWithOptions(c.size, c.opaque, c.scale);
        EXPECT_EQ(UIGraphicsGetCurrentImageContextScale(), c.expectedScale);
        // The image is taken while the context is still current; after the end the stack here is
        // empty.
        CGImageRef image = UIGraphicsGetCGImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.height);
        EXPECT_EQ(image->format(), c.format);
        EXPECT_EQ(Argb{image->pixelAt(0, 0)}, c.start);
    }
    UIScreen::configureMainScreen({375, 667}, 2);
}

// At scale 2, a 1 by 1 point rect at the origin covers pixels 0 and 1 on each axis. So pixel (1,1)
// is black from the default fill and (2,0) stays clear. The later fill at (2,2) would cover pixels
// 4 and 5, yet (5,5) stays clear in the first image.
TEST(UIGraphics, ImageContextsAreTopLeftAndScaled) {
    UIGraphicsBeginImageContextWithOptions({3, 3}, false, 2);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 1, 1));
    CGImageRef first = UIGraphicsGetCGImageFromCurrentImageContext();
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(2, 2, 1, 1));
    UIGraphicsEndImageContext();
    // The image is a copy: later drawing does not show in it.
    EXPECT_EQ(Argb{first->pixelAt(1, 1)}, kBlack);
    EXPECT_EQ(Argb{first->pixelAt(2, 0)}, kClear);
    EXPECT_EQ(Argb{first->pixelAt(5, 5)}, kClear);
}

// A window-sized context's pixels are kept for the next of its size once it ends: that one
// starts as any new one (cleared, default colours, transform and clip), and the images made
// from the first keep their pixels. While a context lives, its pixels are its own.
TEST(UIGraphics, KeptPixelsStartAfreshInTheNextContext) {
    // Large enough to be kept.
    const CGSize size = {400, 300};
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        const Argb start = opaque ? kBlack : kClear;
        UIGraphicsBeginImageContextWithOptions(size, opaque, 1);
        CGContextRef first = UIGraphicsGetCurrentContext();
        const void* firstPixels = CGBitmapContextGetData(first);
        CGContextSetFillColorWithColor(first, CGColorMake(1, 0, 0, 1));
        CGContextFillRect(first, CGRectMake(0, 0, 400, 300));
        CGContextTranslateCTM(first, 100, 100);
        CGContextClipToRect(first, CGRectMake(0, 0, 10, 10));
        CGImageRef before = UIGraphicsGetCGImageFromCurrentImageContext();
        first.reset();
        UIGraphicsEndImageContext();

        UIGraphicsBeginImageContextWithOptions(size, opaque, 1);
        CGContextRef again = UIGraphicsGetCurrentContext();
        // The same buffer comes back, yet it reads as the starting colour rather than the red left
        // behind.
        EXPECT_EQ(CGBitmapContextGetData(again), firstPixels);
        EXPECT_EQ(pixelAt(again, 200, 150), start);
        // The default black fill, from the origin, unclipped.
        CGContextFillRect(again, CGRectMake(0, 0, 50, 50));
        CGImageRef after = UIGraphicsGetCGImageFromCurrentImageContext();
        EXPECT_EQ(Argb{after->pixelAt(40, 40)}, kBlack);
        // Pixel (60,60) lies outside the 50 by 50 fill, so it keeps the starting colour. The
        // earlier image still holds red both inside that fill and at the far corner.
        EXPECT_EQ(Argb{after->pixelAt(60, 60)}, start);
        EXPECT_EQ(Argb{before->pixelAt(40, 40)}, kRed);
        EXPECT_EQ(Argb{before->pixelAt(399, 299)}, kRed);

        // A second context of the size while this one lives has pixels of its own.
        UIGraphicsBeginImageContextWithOptions(size, opaque, 1);
        // The kept buffer belongs to the live context, so this one gets other pixels.
        EXPECT_NE(CGBitmapContextGetData(UIGraphicsGetCurrentContext()), firstPixels);
        // The first end closes the inner context and the second closes the reused one.
        UIGraphicsEndImageContext();
        UIGraphicsEndImageContext();
    }
}

// An empty size logs one line and still pushes an entry, which reports a null context and no
// image. The matching end is still needed to bring back the outer context.
TEST(UIGraphics, EmptySizesLogAndStillBalance) {
    UIGraphicsBeginImageContext({2, 2});
    CGContextRef outer = UIGraphicsGetCurrentContext();
    {
        CapturedLog log;
        UIGraphicsBeginImageContextWithOptions({0, 10}, false, 1);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_EQ(UIGraphicsGetCGImageFromCurrentImageContext(), nullptr);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    UIGraphicsEndImageContext();
}

} // namespace
