// Draws the pictures the ad engine carries inside the program and writes them, as Base64
// PNG text, into the engine's source: the close mark of full-screen ads at 25 and 50
// pixels square (a white cross on a dark round badge with a white ring).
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
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-ad-art OUTPUT-HEADER\n");
        return 2;
    }
    const std::string small = closeMarkBase64(25), large = closeMarkBase64(50);
    if (small.empty() || large.empty()) {
        std::fprintf(stderr, "make-ad-art: cannot draw the close mark\n");
        return 1;
    }
    std::ofstream out(argv[1]);
    out << "// Written by tools/make-ad-art: the close mark of full-screen ads as Base64 PNG\n"
           "// text, 25 and 50 pixels square.\n"
           "#pragma once\n\n"
           "inline constexpr const char* kZADCloseButtonPNG1x =\n    \""
        << small << "\";\ninline constexpr const char* kZADCloseButtonPNG2x =\n    \"" << large
        << "\";\n";
    return out ? 0 : 1;
}
