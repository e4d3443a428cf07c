// Draws the pictures the ad engine carries inside the program and writes them, as Base64
// PNG text, into the engine's source: the close mark of full-screen ads at 25 and 50
// pixels square (a white cross on a dark round badge with a white ring), and the in-app
// browser's back and forward arrows at 27 and 54 (dark chevrons).
//
//     build/<dir>/tools/make-ad-art ads/render/ZADIntrinsicImageData.h
#include "platform/graphics/CGContext.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"

#include <glib.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {
// The picture in the current image context as Base64 PNG text; ends the context.
std::string currentPictureBase64() {
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto png = UIImagePNGRepresentation(image);
    if (!png) {
        return "";
    }
    gchar* text = g_base64_encode(png->data(), png->size());
    std::string encoded = text;
    g_free(text);
    return encoded;
}

// The close mark in a square of `pixels`, at 1x so that each point is a pixel.
std::string closeMarkBase64(double pixels) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(pixels, pixels), false, 1.0);
    auto context = UIGraphicsGetCurrentContext();
    const double unit = pixels / 25.0;
    auto badge = UIBezierPath::bezierPathWithOvalInRect(
        CGRectMake(1.5 * unit, 1.5 * unit, pixels - 3 * unit, pixels - 3 * unit));
    CGContextSetFillColorWithColor(context, CGColorMake(0, 0, 0, 0.6));
    badge->fill();
    CGContextSetStrokeColorWithColor(context, CGColorMake(1, 1, 1, 1));
    badge->setLineWidth(1.5 * unit);
    badge->stroke();
    auto cross = UIBezierPath::bezierPath();
    cross->moveToPoint(CGPointMake(8.5 * unit, 8.5 * unit));
    cross->addLineToPoint(CGPointMake(16.5 * unit, 16.5 * unit));
    cross->moveToPoint(CGPointMake(16.5 * unit, 8.5 * unit));
    cross->addLineToPoint(CGPointMake(8.5 * unit, 16.5 * unit));
    cross->setLineWidth(2 * unit);
    cross->setLineCapStyle(kCGLineCapRound);
    cross->stroke();
    return currentPictureBase64();
}

// A toolbar arrow in a square of `pixels`: a dark chevron pointing back (left) or forward.
std::string arrowBase64(double pixels, bool back) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(pixels, pixels), false, 1.0);
    auto context = UIGraphicsGetCurrentContext();
    const double unit = pixels / 27.0;
    const double tip = back ? 8.5 : 18.5, ends = back ? 17 : 10;
    auto chevron = UIBezierPath::bezierPath();
    chevron->moveToPoint(CGPointMake(ends * unit, 5 * unit));
    chevron->addLineToPoint(CGPointMake(tip * unit, 13.5 * unit));
    chevron->addLineToPoint(CGPointMake(ends * unit, 22 * unit));
    CGContextSetStrokeColorWithColor(context, CGColorMake(0, 0, 0, 1));
    chevron->setLineWidth(2.5 * unit);
    chevron->setLineCapStyle(kCGLineCapRound);
    chevron->setLineJoinStyle(kCGLineJoinRound);
    chevron->stroke();
    return currentPictureBase64();
}

// One Base64 text as a constant of the header.
std::string constant(const char* name, const std::string& text) {
    return std::string("inline constexpr const char* ") + name + " =\n    \"" + text + "\";\n";
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-ad-art OUTPUT-HEADER\n");
        return 2;
    }
    const std::string pictures[] = {closeMarkBase64(25),    closeMarkBase64(50),
                                    arrowBase64(27, true),  arrowBase64(54, true),
                                    arrowBase64(27, false), arrowBase64(54, false)};
    for (const auto& picture : pictures) {
        if (picture.empty()) {
            std::fprintf(stderr, "make-ad-art: cannot draw the pictures\n");
            return 1;
        }
    }
    std::ofstream out(argv[1]);
    out << "// Written by tools/make-ad-art: the close mark of full-screen ads, 25 and 50 pixels\n"
           "// square, and the in-app browser's arrows, 27 and 54, as Base64 PNG text.\n"
           "#pragma once\n\n"
        << constant("kZADCloseButtonPNG1x", pictures[0])
        << constant("kZADCloseButtonPNG2x", pictures[1])
        << constant("kZADBrowserBackButtonPNG1x", pictures[2])
        << constant("kZADBrowserBackButtonPNG2x", pictures[3])
        << constant("kZADBrowserForwardButtonPNG1x", pictures[4])
        << constant("kZADBrowserForwardButtonPNG2x", pictures[5]);
    return out ? 0 : 1;
}
