// Draws the app's generated pictures into the bundle's resources folder: the progress
// overlay's success and error icons, the main menu's background and buttons, the arrow
// of the picker's album title, the ad bar button and the collage screens' buttons, each at
// 1x and 2x; the collage backgrounds: the colour list, 45 tileable patterns and 16
// pictures with thumbnails, as JPEG files at 1x; the more-apps rows' star strip, icon
// mask, shadow and placeholder; and, given a second folder, the icons of the made-up apps
// our store serves.
//
//     build/<dir>/tools/make-art resources adserver/store/icons
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGradient.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace {
using Painter = std::function<void(const CGContextRef&, CGSize)>;
constexpr double kPi = std::numbers::pi;

// Writes the picture at one scale as a PNG file.
bool writePNG(const std::string& path, CGSize size, bool opaque, double scale,
              const Painter& paint) {
    // Callers ask for an opaque context only for pictures whose painter covers every pixel:
    // mainBG, the mask, the placeholder and the store icons.
    UIGraphicsBeginImageContextWithOptions(size, opaque, scale);
    // The painter gets the size in points; the context's scale turns the same drawing into 1x or
    // 2x pixels.
    paint(UIGraphicsGetCurrentContext(), size);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto png = UIImagePNGRepresentation(image);
    // A failed encode or write is reported by path, and the false result stops the caller's chain
    // of writes.
    if (!png || !NSData::writeToFileAtomically(*png, path)) {
        std::fprintf(stderr, "make-art: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Writes name.png (1x) and name@2x.png.
bool writePicture(const std::string& folder, const std::string& name, CGSize size, bool opaque,
                  const Painter& paint) {
    // && skips the 2x file when the 1x one fails, so a run stops at the first bad file.
    return writePNG(folder + "/" + name + ".png", size, opaque, 1, paint) &&
           writePNG(folder + "/" + name + "@2x.png", size, opaque, 2, paint);
}

// Splits 0xRRGGBB into channels from 0 to 1: 0x804020 gives 128/255, 64/255 and 32/255.
CGColor rgb(int hex, double alpha = 1) {
    return CGColorMake(((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0,
                       (hex & 0xff) / 255.0, alpha);
}

// Sets round caps and joins on the path itself, so strokes drawn through here end rounded, unlike
// the context-level strokes of the patterns.
void strokeIn(const std::shared_ptr<UIBezierPath>& path, double width, const CGColor& color) {
    CGContextSetStrokeColorWithColor(UIGraphicsGetCurrentContext(), color);
    path->setLineWidth(width);
    path->setLineCapStyle(kCGLineCapRound);
    path->setLineJoinStyle(kCGLineJoinRound);
    path->stroke();
}

void strokeWhite(const std::shared_ptr<UIBezierPath>& path, double width) {
    strokeIn(path, width, CGColorMake(1, 1, 1, 1));
}

// --- The progress overlay's tips -------------------------------------------------------

void hudIcon(const CGContextRef&, CGSize size, bool success) {
    // The ring is inset 2 points so the 2.5-point stroke, half of which falls outside the path,
    // stays inside the 37-point square.
    strokeWhite(
        UIBezierPath::bezierPathWithOvalInRect(CGRectMake(2, 2, size.width - 4, size.height - 4)),
        2.5);
    auto glyph = UIBezierPath::bezierPath();
    // The glyph's points are absolute, laid out for the 37-point icon; they do not follow `size`.
    if (success) {
        glyph->moveToPoint(CGPointMake(10.5, 19));
        glyph->addLineToPoint(CGPointMake(16, 24.5));
        glyph->addLineToPoint(CGPointMake(26.5, 13));
    } else {
        glyph->moveToPoint(CGPointMake(12.5, 12.5));
        glyph->addLineToPoint(CGPointMake(24.5, 24.5));
        glyph->moveToPoint(CGPointMake(24.5, 12.5));
        glyph->addLineToPoint(CGPointMake(12.5, 24.5));
    }
    strokeWhite(glyph, 3);
}

// --- The main menu ---------------------------------------------------------------------

// A soft evening gradient with a few large translucent circles.
void menuBackground(const CGContextRef& c, CGSize size) {
    const double locations[] = {0, 0.55, 1};
    // Three stops at 0, 0.55 and 1, along a line from the top-left corner to a point 30% across
    // the bottom edge, so the bands slant slightly.
    CGColor top = rgb(0x2b3a67), middle = rgb(0x7b4b94), bottom = rgb(0xe07a5f);
    const double components[] = {top.r,    top.g, top.b,    1,        middle.r, middle.g,
                                 middle.b, 1,     bottom.r, bottom.g, bottom.b, 1};
    // Drawing before the start and after the end fills the corners that lie outside the slanted
    // line's span.
    CGContextDrawLinearGradient(c, CGGradientCreateWithColorComponents(components, locations, 3),
                                CGPointMake(0, 0), CGPointMake(size.width * 0.3, size.height),
                                kCGGradientDrawsBeforeStartLocation |
                                    kCGGradientDrawsAfterEndLocation);
    struct Bubble {
        double x, y, r, a;
    } bubbles[] = {{0.15, 0.12, 0.35, 0.07},
                   {0.9, 0.3, 0.45, 0.05},
                   {0.3, 0.78, 0.5, 0.06},
                   {0.85, 0.92, 0.3, 0.08}};
    for (const auto& b : bubbles) {
        CGContextSetFillColorWithColor(c, CGColorMake(1, 1, 1, b.a));
        // Radii follow the width only, so the circles stay round while their centres spread over
        // both width and height.
        double r = b.r * size.width;
        CGContextFillEllipseInRect(
            c, CGRectMake(b.x * size.width - r, b.y * size.height - r, 2 * r, 2 * r));
    }
}

// A rounded tile with a soft fill, the base of each menu button.
void tile(const CGContextRef& c, CGSize size, int hex) {
    // Inset 4 points on each side so the 2-point white outline stays inside the 100-point button.
    auto shape = UIBezierPath::bezierPathWithRoundedRectCornerRadius(
        CGRectMake(4, 4, size.width - 8, size.height - 8), 22);
    CGContextSetFillColorWithColor(c, rgb(hex, 0.92));
    shape->fill();
    strokeWhite(shape, 2);
}

// A template collage: a frame split into three cells, one of them diagonal.
void boardMix(const CGContextRef& c, CGSize size) {
    tile(c, size, 0x3d5a80);
    CGContextSetFillColorWithColor(c, CGColorMake(1, 1, 1, 0.9));
    // On the 100-point button the left cell runs from 24 to 48 across and from 24 to 76 down.
    CGContextFillRect(c, CGRectMake(24, 24, 24, 52));
    auto upper = UIBezierPath::bezierPath();
    upper->moveToPoint(CGPointMake(52, 24));
    upper->addLineToPoint(CGPointMake(76, 24));
    upper->addLineToPoint(CGPointMake(76, 42));
    // The two right cells share a slanting cut. The upper one ends at 56 on the left and 42 on the
    // right; the lower starts 5 points below both, at 61 and 47, leaving a diagonal gap of even
    // width.
    upper->addLineToPoint(CGPointMake(52, 56));
    upper->closePath();
    upper->fill();
    auto lower = UIBezierPath::bezierPath();
    lower->moveToPoint(CGPointMake(52, 61));
    lower->addLineToPoint(CGPointMake(76, 47));
    lower->addLineToPoint(CGPointMake(76, 76));
    lower->addLineToPoint(CGPointMake(52, 76));
    lower->closePath();
    lower->fill();
}

// A free collage: three photos lying at angles, one over the other.
void davuVov(const CGContextRef& c, CGSize size) {
    tile(c, size, 0xee6c4d);
    const double angles[] = {-0.35, 0.2, -0.05};
    const CGPoint centres[] = {{40, 44}, {60, 46}, {50, 60}};
    for (int i = 0; i < 3; ++i) {
        // Each photo is drawn about its own centre in a rotated frame; saving and restoring the
        // state keeps the rotations from adding up.
        CGContextSaveGState(c);
        CGContextTranslateCTM(c, centres[i].x, centres[i].y);
        CGContextRotateCTM(c, angles[i]);
        CGContextSetFillColorWithColor(c, CGColorMake(1, 1, 1, 1));
        // A 32 by 24 white print with a 26 by 18 picture inside leaves a 3-point border all round.
        CGContextFillRect(c, CGRectMake(-16, -12, 32, 24));
        CGContextSetFillColorWithColor(c, rgb(i == 2 ? 0x98c1d9 : 0xf4d35e));
        CGContextFillRect(c, CGRectMake(-13, -9, 26, 18));
        CGContextRestoreGState(c);
    }
}

// Settings: a gear.
void setting(const CGContextRef& c, CGSize size) {
    tile(c, size, 0x5c677d);
    CGPoint centre = CGPointMake(size.width / 2, size.height / 2);
    auto gear = UIBezierPath::bezierPath();
    const int teeth = 8;
    // Sixteen steps alternate between a tooth at radius 27 and a gap at radius 20. Each step is a
    // flat edge spanning ±π/20 (9 degrees) around angle πi/8, and the lines joining steps form the
    // teeth's sides.
    for (int i = 0; i < teeth * 2; ++i) {
        double r = i % 2 == 0 ? 27 : 20;
        double a0 = kPi * i / teeth - kPi / (teeth * 2.5);
        double a1 = kPi * i / teeth + kPi / (teeth * 2.5);
        CGPoint p0 = CGPointMake(centre.x + r * std::cos(a0), centre.y + r * std::sin(a0));
        CGPoint p1 = CGPointMake(centre.x + r * std::cos(a1), centre.y + r * std::sin(a1));
        if (i == 0) {
            gear->moveToPoint(p0);
        } else {
            gear->addLineToPoint(p0);
        }
        gear->addLineToPoint(p1);
    }
    gear->closePath();
    // The hub circle is appended to the same path, and the even-odd rule leaves it unfilled, as a
    // hole through the gear.
    gear->appendPath(
        UIBezierPath::bezierPathWithOvalInRect(CGRectMake(centre.x - 8, centre.y - 8, 16, 16)));
    gear->setUsesEvenOddFillRule(true);
    CGContextSetFillColorWithColor(c, CGColorMake(1, 1, 1, 0.95));
    gear->fill();
}
// --- The photo picker ------------------------------------------------------------------

// The navigation bar's back arrow: a white chevron.
void back(const CGContextRef&, CGSize size) {
    auto chevron = UIBezierPath::bezierPath();
    // Points are fractions of the size, so the chevron scales with the 22-point button.
    chevron->moveToPoint(CGPointMake(size.width * 0.62, size.height * 0.2));
    chevron->addLineToPoint(CGPointMake(size.width * 0.32, size.height * 0.5));
    chevron->addLineToPoint(CGPointMake(size.width * 0.62, size.height * 0.8));
    strokeWhite(chevron, 2.5);
}

// The "Make" button's background: a rounded pill in the bar's teal, lighter at the top.
void make(const CGContextRef& c, CGSize size) {
    auto pill = UIBezierPath::bezierPathWithRoundedRectCornerRadius(
        CGRectMake(1, 1, size.width - 2, size.height - 2), (size.height - 2) / 2);
    // The clip confines the gradient to the pill, and restoring the state removes the clip again.
    CGContextSaveGState(c);
    pill->addClip();
    CGColor top = rgb(0x4fd8e4), bottom = rgb(0x22a9b6);
    const double locations[] = {0, 1};
    const double components[] = {top.r, top.g, top.b, 1, bottom.r, bottom.g, bottom.b, 1};
    CGContextDrawLinearGradient(c, CGGradientCreateWithColorComponents(components, locations, 2),
                                CGPointMake(0, 0), CGPointMake(0, size.height), 0);
    CGContextRestoreGState(c);
}

// A round badge with a white glyph: the check of a chosen photo, the cross of a delete
// button.
void badge(const CGContextRef& c, CGSize size, int hex, bool check) {
    CGContextSetFillColorWithColor(c, rgb(hex));
    // The disc and the white ring share a rect inset by 1 point, so the ring's 0.75-point outer
    // half still lands inside the 20-point square.
    CGContextFillEllipseInRect(c, CGRectMake(1, 1, size.width - 2, size.height - 2));
    strokeWhite(
        UIBezierPath::bezierPathWithOvalInRect(CGRectMake(1, 1, size.width - 2, size.height - 2)),
        1.5);
    auto glyph = UIBezierPath::bezierPath();
    double w = size.width, h = size.height;
    if (check) {
        glyph->moveToPoint(CGPointMake(w * 0.28, h * 0.52));
        glyph->addLineToPoint(CGPointMake(w * 0.44, h * 0.68));
        glyph->addLineToPoint(CGPointMake(w * 0.73, h * 0.36));
    } else {
        glyph->moveToPoint(CGPointMake(w * 0.33, h * 0.33));
        glyph->addLineToPoint(CGPointMake(w * 0.67, h * 0.67));
        glyph->moveToPoint(CGPointMake(w * 0.67, h * 0.33));
        glyph->addLineToPoint(CGPointMake(w * 0.33, h * 0.67));
    }
    strokeWhite(glyph, 2);
}

// --- The album title ------------------------------------------------------------------

// A chevron pointing down, beside the album's name in the picker's bar.
void dropdownArrow(const CGContextRef&, CGSize size) {
    auto chevron = UIBezierPath::bezierPath();
    // On the 14 by 8 arrow the chevron runs from 2,1.5 down to 7,6.5 and back up to 12,1.5, 1.5
    // points clear of the top and bottom.
    chevron->moveToPoint(CGPointMake(2, 1.5));
    chevron->addLineToPoint(CGPointMake(size.width / 2, size.height - 1.5));
    chevron->addLineToPoint(CGPointMake(size.width - 2, 1.5));
    strokeWhite(chevron, 2);
}

// --- The background chooser's bar ------------------------------------------------------

// The ad bar button: "AD" in white inside a rounded outline.
void adBadge(const CGContextRef&, CGSize size) {
    // The outline sits 4.5 points in from the top and bottom of the 30 by 22 button, leaving a box
    // 13 points high around the letters.
    strokeWhite(UIBezierPath::bezierPathWithRoundedRectCornerRadius(
                    CGRectMake(1.5, 4.5, size.width - 3, size.height - 9), 4),
                1.5);
    double w = size.width, h = size.height;
    auto letters = UIBezierPath::bezierPath();
    // "A"
    letters->moveToPoint(CGPointMake(w * 0.14, h * 0.7));
    letters->addLineToPoint(CGPointMake(w * 0.29, h * 0.3));
    letters->addLineToPoint(CGPointMake(w * 0.44, h * 0.7));
    letters->moveToPoint(CGPointMake(w * 0.2, h * 0.56));
    letters->addLineToPoint(CGPointMake(w * 0.38, h * 0.56));
    // "D"
    letters->moveToPoint(CGPointMake(w * 0.56, h * 0.3));
    letters->addLineToPoint(CGPointMake(w * 0.56, h * 0.7));
    letters->addLineToPoint(CGPointMake(w * 0.68, h * 0.7));
    // The D's bowl is one quadratic curve from the bottom of its right end up to the top, pulled
    // toward 0.92 of the width; closePath then draws the top bar back to the stem.
    letters->addQuadCurveToPointControlPoint(CGPointMake(w * 0.68, h * 0.3),
                                             CGPointMake(w * 0.92, h * 0.5));
    letters->closePath();
    strokeWhite(letters, 1.6);
}

// --- The template editor's bar, mode buttons and sliders ------------------------------

constexpr int kTeal = 0x35c5d2;

// The share button: a tray with an arrow rising out of it.
void share(const CGContextRef&, CGSize size) {
    double w = size.width, h = size.height;
    auto tray = UIBezierPath::bezierPath();
    // The tray's top opens between 0.3 and 0.7 of the width, so the rising arrow passes through
    // the gap.
    tray->moveToPoint(CGPointMake(w * 0.3, h * 0.42));
    tray->addLineToPoint(CGPointMake(w * 0.18, h * 0.42));
    tray->addLineToPoint(CGPointMake(w * 0.18, h * 0.9));
    tray->addLineToPoint(CGPointMake(w * 0.82, h * 0.9));
    tray->addLineToPoint(CGPointMake(w * 0.82, h * 0.42));
    tray->addLineToPoint(CGPointMake(w * 0.7, h * 0.42));
    // The shaft and the arrowhead are further subpaths of the same path, stroked once together
    // with the tray.
    tray->moveToPoint(CGPointMake(w * 0.5, h * 0.62));
    tray->addLineToPoint(CGPointMake(w * 0.5, h * 0.08));
    tray->moveToPoint(CGPointMake(w * 0.32, h * 0.24));
    tray->addLineToPoint(CGPointMake(w * 0.5, h * 0.08));
    tray->addLineToPoint(CGPointMake(w * 0.68, h * 0.24));
    strokeWhite(tray, 2);
}

// The style mode: a frame split into three cells.
void boardIcon(const CGContextRef&, CGSize size, const CGColor& color) {
    double w = size.width, h = size.height;
    auto frame = UIBezierPath::bezierPathWithRoundedRectCornerRadius(
        CGRectMake(w * 0.1, h * 0.1, w * 0.8, h * 0.8), 2);
    // The dividers are added as subpaths of the frame's path, so one stroke draws the frame and
    // the cells in the same colour.
    frame->moveToPoint(CGPointMake(w * 0.5, h * 0.1));
    frame->addLineToPoint(CGPointMake(w * 0.5, h * 0.9));
    frame->moveToPoint(CGPointMake(w * 0.5, h * 0.5));
    frame->addLineToPoint(CGPointMake(w * 0.9, h * 0.5));
    strokeIn(frame, 2, color);
}

// The slider mode: three tracks with their knobs at different places.
void effectIcon(const CGContextRef& c, CGSize size, const CGColor& color) {
    double w = size.width, h = size.height;
    auto tracks = UIBezierPath::bezierPath();
    const double knobs[] = {0.35, 0.7, 0.5};
    for (int i = 0; i < 3; ++i) {
        // The tracks sit at 0.22, 0.5 and 0.78 of the height, and the knobs below use the same
        // rows.
        double y = h * (0.22 + 0.28 * i);
        tracks->moveToPoint(CGPointMake(w * 0.1, y));
        tracks->addLineToPoint(CGPointMake(w * 0.9, y));
    }
    strokeIn(tracks, 1.5, color);
    CGContextSetFillColorWithColor(c, color);
    for (int i = 0; i < 3; ++i) {
        double y = h * (0.22 + 0.28 * i);
        // Knobs are 7-point discs centred on their track, at the fraction of the width given in
        // knobs.
        CGContextFillEllipseInRect(c, CGRectMake(w * knobs[i] - 3.5, y - 3.5, 7, 7));
    }
}

// The background mode: a picture with a hill and a sun.
void backgroundIcon(const CGContextRef& c, CGSize size, const CGColor& color) {
    double w = size.width, h = size.height;
    auto picture = UIBezierPath::bezierPathWithRoundedRectCornerRadius(
        CGRectMake(w * 0.1, h * 0.15, w * 0.8, h * 0.7), 2);
    picture->moveToPoint(CGPointMake(w * 0.1, h * 0.75));
    picture->addLineToPoint(CGPointMake(w * 0.4, h * 0.45));
    picture->addLineToPoint(CGPointMake(w * 0.6, h * 0.65));
    picture->addLineToPoint(CGPointMake(w * 0.72, h * 0.55));
    picture->addLineToPoint(CGPointMake(w * 0.9, h * 0.72));
    strokeIn(picture, 2, color);
    CGContextSetFillColorWithColor(c, color);
    // The width sets both sides of the sun so it stays round whatever the icon's proportions.
    CGContextFillEllipseInRect(c, CGRectMake(w * 0.64, h * 0.26, w * 0.14, w * 0.14));
}

// The free collage's edit button: a pencil drawn on a slant.
void editIcon(const CGContextRef&, CGSize size) {
    double w = size.width, h = size.height;
    auto pencil = UIBezierPath::bezierPath();
    // The pencil body is one closed outline from the tip to the far end; the separate line crosses
    // the body near that end.
    pencil->moveToPoint(CGPointMake(w * 0.16, h * 0.84));
    pencil->addLineToPoint(CGPointMake(w * 0.22, h * 0.62));
    pencil->addLineToPoint(CGPointMake(w * 0.66, h * 0.18));
    pencil->addLineToPoint(CGPointMake(w * 0.82, h * 0.34));
    pencil->addLineToPoint(CGPointMake(w * 0.38, h * 0.78));
    pencil->closePath();
    pencil->moveToPoint(CGPointMake(w * 0.56, h * 0.28));
    pencil->addLineToPoint(CGPointMake(w * 0.72, h * 0.44));
    strokeWhite(pencil, 2);
}

// The free collage's button back to the photo choice: a photo with a plus and a minus.
void addOrDeleteIcon(const CGContextRef&, CGSize size) {
    double w = size.width, h = size.height;
    auto marks = UIBezierPath::bezierPathWithRoundedRectCornerRadius(
        CGRectMake(w * 0.1, h * 0.15, w * 0.8, h * 0.7), 2);
    marks->moveToPoint(CGPointMake(w * 0.22, h * 0.5));
    marks->addLineToPoint(CGPointMake(w * 0.44, h * 0.5));
    marks->moveToPoint(CGPointMake(w * 0.33, h * 0.39));
    marks->addLineToPoint(CGPointMake(w * 0.33, h * 0.61));
    marks->moveToPoint(CGPointMake(w * 0.56, h * 0.5));
    marks->addLineToPoint(CGPointMake(w * 0.78, h * 0.5));
    strokeWhite(marks, 2);
}

// The sliders' thumb: a white disc ringed in teal.
void roundThumb(const CGContextRef& c, CGSize size) {
    // Inset 2 points so the 2-point teal ring stays within the 22-point thumb.
    CGRect disc = CGRectMake(2, 2, size.width - 4, size.height - 4);
    CGContextSetFillColorWithColor(c, CGColorMake(1, 1, 1, 1));
    CGContextFillEllipseInRect(c, disc);
    strokeIn(UIBezierPath::bezierPathWithOvalInRect(disc), 2, rgb(kTeal));
}

// The slider rows' icons, drawn in dark grey on the white panel.
void radiusIcon(const CGContextRef&, CGSize size) {
    double w = size.width, h = size.height;
    auto corner = UIBezierPath::bezierPath();
    corner->moveToPoint(CGPointMake(w * 0.15, h * 0.9));
    corner->addLineToPoint(CGPointMake(w * 0.15, h * 0.5));
    // A quadratic curve with its control point at the corner rounds it, running from halfway down
    // the left side to halfway across the top.
    corner->addQuadCurveToPointControlPoint(CGPointMake(w * 0.5, h * 0.15),
                                            CGPointMake(w * 0.15, h * 0.15));
    corner->addLineToPoint(CGPointMake(w * 0.9, h * 0.15));
    strokeIn(corner, 2, rgb(0x4b4a4a));
}

void separationIcon(const CGContextRef& c, CGSize size) {
    double w = size.width, h = size.height;
    CGContextSetFillColorWithColor(c, rgb(0x4b4a4a));
    CGContextFillRect(c, CGRectMake(w * 0.08, h * 0.2, w * 0.36, h * 0.6));
    CGContextFillRect(c, CGRectMake(w * 0.56, h * 0.2, w * 0.36, h * 0.6));
}

void borderIcon(const CGContextRef& c, CGSize size) {
    double w = size.width, h = size.height;
    // The rect path goes through strokeIn, so it gets round joins like the other icons.
    strokeIn(UIBezierPath::bezierPathWithRect(CGRectMake(w * 0.1, h * 0.1, w * 0.8, h * 0.8)), 1.5,
             rgb(0x4b4a4a));
    CGContextSetFillColorWithColor(c, rgb(0x4b4a4a));
    CGContextFillRect(c, CGRectMake(w * 0.3, h * 0.3, w * 0.4, h * 0.4));
}

// Each mode button in white (off) and teal (on).
bool writeModeIcons(const std::string& folder) {
    using Icon = void (*)(const CGContextRef&, CGSize, const CGColor&);
    struct Mode {
        Icon icon;
        const char* off;
        const char* on;
    };
    // For the slider mode the teal icon is named "effect" and the white one "effect_white"; for
    // the other two modes the plain name is the white one.
    const Mode modes[] = {{boardIcon, "board", "board_blue"},
                          {effectIcon, "effect_white", "effect"},
                          {backgroundIcon, "bg", "bg_blue"}};
    CGSize size = CGSizeMake(26, 26);
    for (const Mode& mode : modes) {
        for (bool on : {false, true}) {
            // Off is white and on is teal, and the same drawing serves both: 3 modes times 2
            // states times 2 scales make 12 files.
            CGColor color = on ? rgb(kTeal) : CGColorMake(1, 1, 1, 1);
            if (!writePicture(folder, on ? mode.on : mode.off, size, false,
                              [&](const CGContextRef& c, CGSize s) { mode.icon(c, s, color); })) {
                return false;
            }
        }
    }
    return true;
}

// --- Collage backgrounds: the colour list, tiled patterns and pictures -----------------

// Writes a JPEG picture drawn at 1x.
bool writeJpeg(const std::string& folder, const std::string& file, CGSize size,
               const Painter& paint) {
    // Always opaque and at 1x, since JPEG keeps no alpha.
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    paint(UIGraphicsGetCurrentContext(), size);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Compression quality is 0.82 on the 0 to 1 scale.
    auto jpeg = UIImageJPEGRepresentation(image, 0.82);
    std::string path = folder + "/" + file;
    if (!jpeg || !NSData::writeToFileAtomically(*jpeg, path)) {
        std::fprintf(stderr, "make-art: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Colours of one soft palette for plain backgrounds, in two runs from light to dark: enough
// to fill a row of 30-point tiles across a turned phone. The second run comes after the
// first so that a tile remembered by its place keeps its colour.
bool writeColorList(const std::string& folder) {
    PlistValue::Array colors;
    // Twenty-four colours, written as hex strings into an XML property-list array.
    for (const char* hex :
         {"ffffff", "f4f1ea", "f6d6ad", "f3a6a0", "e07a5f", "f2cc8f", "81b29a", "98c1d9",
          "3d5a80", "293241", "fbe6e3", "fdf0d5", "e4f2e9", "dcebf4", "e8e1ef", "d8e2dc",
          "c9ada7", "ef8c86", "e9c46a", "5f9e7f", "b5838d", "6d597a", "4a4e69", "22223b"}) {
        colors.emplace_back(hex);
    }
    auto data = NSPropertyListSerialization::dataWithPropertyList(
        PlistValue(colors), NSPropertyListFormat::XML, nullptr);
    std::string path = folder + "/color.plist";
    if (!data || !NSData::writeToFileAtomically(*data, path)) {
        std::fprintf(stderr, "make-art: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

void fillAll(const CGContextRef& c, CGSize size, const CGColor& color) {
    CGContextSetFillColorWithColor(c, color);
    CGContextFillRect(c, CGRectMake(0, 0, size.width, size.height));
}

void linearGradient(const CGContextRef& c, CGPoint from, CGPoint to,
                    std::initializer_list<int> hexes) {
    std::vector<CGColor> colors;
    std::vector<double> locations;
    for (int hex : hexes) {
        locations.push_back(colors.empty() ? 0 : 1);
        colors.push_back(rgb(hex));
    }
    for (size_t i = 0; i < locations.size(); ++i) {
        // Stops are evenly spaced: three colours give 0, 0.5 and 1, and a single colour gets 0.
        locations[i] = locations.size() > 1 ? double(i) / double(locations.size() - 1) : 0;
    }
    // Extending past both ends fills whatever lies beyond the from–to line with the end colours,
    // as when a sky gradient stops partway down a picture.
    CGContextDrawLinearGradient(c, CGGradientCreateWithColors(colors, locations.data()), from, to,
                                kCGGradientDrawsBeforeStartLocation |
                                    kCGGradientDrawsAfterEndLocation);
}

// A motif drawn around a centre; the pattern repeats it so that the tile wraps.
using Motif = std::function<void(const CGContextRef&, double tile)>;

void wrapped(const CGContextRef& c, double tile, CGPoint centre, const Motif& motif) {
    // The motif is drawn at its centre and at the eight shifts of one tile, so any part hanging
    // over an edge reappears at the opposite edge.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            CGContextSaveGState(c);
            CGContextTranslateCTM(c, centre.x + dx * tile, centre.y + dy * tile);
            motif(c, tile);
            CGContextRestoreGState(c);
        }
    }
}

void heart(const CGContextRef& c, double tile) {
    // The heart spans from its point 0.9 s below the centre to its notch 0.4 s above, filled in
    // the context's current fill colour.
    double s = tile * 0.16;
    auto path = UIBezierPath::bezierPath();
    path->moveToPoint(CGPointMake(0, s * 0.9));
    path->addCurveToPointControlPoint1ControlPoint2(
        CGPointMake(0, -s * 0.4), CGPointMake(-s * 1.4, 0), CGPointMake(-s * 0.7, -s * 1.1));
    path->addCurveToPointControlPoint1ControlPoint2(
        CGPointMake(0, s * 0.9), CGPointMake(s * 0.7, -s * 1.1), CGPointMake(s * 1.4, 0));
    path->fill();
    (void)c;
}

void star(const CGContextRef& c, double tile) {
    // Ten points alternate between the outer radius and 0.45 of it, starting straight up at −π/2
    // and turning π/5 each time, which gives five points.
    double outer = tile * 0.15, inner = outer * 0.45;
    auto path = UIBezierPath::bezierPath();
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 == 0 ? outer : inner;
        double a = -kPi / 2 + kPi * i / 5;
        CGPoint p = CGPointMake(r * std::cos(a), r * std::sin(a));
        if (i == 0) {
            path->moveToPoint(p);
        } else {
            path->addLineToPoint(p);
        }
    }
    path->closePath();
    path->fill();
    (void)c;
}

// Nine motifs that tile without a seam; `kind` picks one, drawn in `ink` over `paper`.
// Each repeats with a period that divides the tile, and every line runs on past the
// tile's edges, so that no line end (whose cap is cut square to the line, not to the
// edge) and no break in a curve falls on an edge where the next tile takes over.
void pattern(const CGContextRef& c, double t, int kind, int paper, int ink) {
    // Paper goes over the whole tile first; ink is then set for both fill and stroke, so every
    // case draws in ink.
    fillAll(c, CGSizeMake(t, t), rgb(paper));
    CGContextSetFillColorWithColor(c, rgb(ink));
    CGContextSetStrokeColorWithColor(c, rgb(ink));
    // The clip keeps lines that run past the edges, and wrapped motifs, inside the tile; in the
    // thumbnail it keeps each scaled copy within its own cell.
    CGContextClipToRect(c, CGRectMake(0, 0, t, t));
    switch (kind) {
    case 0: // stripes
        for (int i = 0; i < 4; ++i) {
            // Four bars, each a tenth of the tile wide, one every quarter tile, so the period t/4
            // divides the tile.
            CGContextFillRect(c, CGRectMake(t * i / 4, 0, t / 10, t));
        }
        break;
    case 1: // diagonal stripes, four to the tile, each from a tile above to a tile below
        CGContextSetLineWidth(c, t / 14);
        // Each line satisfies x − y = t·i/4. With t = 80 the lines run from x − y = −120 to 120,
        // more than the −80 to 80 the tile needs, at 45 degrees and a quarter tile apart.
        for (int i = -6; i <= 6; ++i) {
            CGContextMoveToPoint(c, t * i / 4 - t, -t);
            CGContextAddLineToPoint(c, t * i / 4 + 2 * t, 2 * t);
        }
        CGContextStrokePath(c);
        break;
    case 2: // polka dots
        // Dots of radius t/10 at the quarter points stay 0.15 t from every edge, so none is cut.
        for (CGPoint p : {CGPointMake(t / 4, t / 4), CGPointMake(t * 3 / 4, t * 3 / 4)}) {
            CGContextFillEllipseInRect(c, CGRectMake(p.x - t / 10, p.y - t / 10, t / 5, t / 5));
        }
        break;
    case 3: // gingham: translucent bands crossing
        // Both half-tile bands are at 0.45 alpha; where they cross, the ink is laid twice, which
        // gives the darker square.
        CGContextSetFillColorWithColor(c, rgb(ink, 0.45));
        CGContextFillRect(c, CGRectMake(0, 0, t / 2, t));
        CGContextFillRect(c, CGRectMake(0, 0, t, t / 2));
        break;
    case 4: // waves, one to the tile, from the tile on the left to the one on the right
        CGContextSetLineWidth(c, t / 16);
        for (double base : {t / 4, t * 3 / 4}) {
            // Sixty-one points from −t/4 to 5t/4 in steps of t/40. The sine has period t, so the
            // wave leaves the right edge at the height where it enters the left.
            for (int x = -10; x <= 50; ++x) {
                double px = t * x / 40;
                CGPoint p = CGPointMake(px, base + t / 12 * std::sin(2 * kPi * px / t));
                if (x == -10) {
                    CGContextMoveToPoint(c, p.x, p.y);
                } else {
                    CGContextAddLineToPoint(c, p.x, p.y);
                }
            }
        }
        CGContextStrokePath(c);
        break;
    case 5: // hearts, offset rows
        // Two hearts half a tile apart in both directions give the offset rows.
        wrapped(c, t, CGPointMake(t / 4, t / 4), heart);
        wrapped(c, t, CGPointMake(t * 3 / 4, t * 3 / 4), heart);
        break;
    case 6: // stars, offset rows
        wrapped(c, t, CGPointMake(t / 4, t / 4), star);
        wrapped(c, t, CGPointMake(t * 3 / 4, t * 3 / 4), star);
        break;
    case 7: // plaid: a broad and a fine line each way
        CGContextSetFillColorWithColor(c, rgb(ink, 0.35));
        CGContextFillRect(c, CGRectMake(t * 0.3, 0, t * 0.2, t));
        CGContextFillRect(c, CGRectMake(0, t * 0.3, t, t * 0.2));
        CGContextSetFillColorWithColor(c, rgb(ink, 0.8));
        CGContextFillRect(c, CGRectMake(t * 0.8, 0, t * 0.03, t));
        CGContextFillRect(c, CGRectMake(0, t * 0.8, t, t * 0.03));
        break;
    default: // zigzag
        CGContextSetLineWidth(c, t / 14);
        // Miter joins keep the zigzag's corners sharp; these context-level strokes do not get
        // strokeIn's round joins.
        CGContextSetLineJoin(c, kCGLineJoinMiter);
        for (double base : {t / 4, t * 3 / 4}) {
            // Starting a quarter tile before the left edge at +t/10 continues the alternation
            // (even steps at −t/10, odd at +t/10). Each row is therefore a wave of period t/2 that
            // meets itself across the edges.
            CGContextMoveToPoint(c, -t / 4, base + t / 10);
            for (int i = 0; i <= 5; ++i) {
                CGContextAddLineToPoint(c, t * i / 4, base + (i % 2 == 0 ? -t / 10 : t / 10));
            }
        }
        CGContextStrokePath(c);
        break;
    }
}

bool writePatterns(const std::string& folder) {
    // Paper and ink of five colourways; the n-th pattern is motif (n-1) % 9 in colourway
    // (n-1) / 9, so that neighbours in the strip differ.
    const int ways[][2] = {{0xf4f1ea, 0xe07a5f},
                           {0xdcebf4, 0x3d5a80},
                           {0xfbe6e3, 0xef8c86},
                           {0xe4f2e9, 0x5f9e7f},
                           {0xefe9f6, 0x7a5ea8}};
    const double tile = 80;
    for (int n = 1; n <= 45; ++n) {
        // n = 23, for example, gives motif 4 (waves) in colourway 2.
        int kind = (n - 1) % 9;
        const int* way = ways[(n - 1) / 9];
        // Both painters capture kind and way by reference; they are called only within this
        // iteration.
        Painter full = [&](const CGContextRef& c, CGSize) {
            pattern(c, tile, kind, way[0], way[1]);
        };
        // The thumbnail shows the tile smaller, repeated, as the background would.
        Painter thumb = [&](const CGContextRef& c, CGSize size) {
            // On the 60 by 80 thumbnail each copy is 40 points at half scale: two columns, the
            // second cut at 60, and two full rows.
            double small = size.width / 1.5;
            for (double y = 0; y < size.height; y += small) {
                for (double x = 0; x < size.width; x += small) {
                    CGContextSaveGState(c);
                    CGContextTranslateCTM(c, x, y);
                    CGContextScaleCTM(c, small / tile, small / tile);
                    pattern(c, tile, kind, way[0], way[1]);
                    CGContextRestoreGState(c);
                }
            }
        };
        // Either JPEG failing ends the whole run of patterns.
        if (!writeJpeg(folder, "pt_" + std::to_string(n) + ".jpg", CGSizeMake(tile, tile), full) ||
            !writeJpeg(folder, "pt_" + std::to_string(n) + "_thumb.jpg", CGSizeMake(60, 80),
                       thumb)) {
            return false;
        }
    }
    return true;
}

// A filled band whose top edge is a gentle wave: hills, dunes, the sea.
void hill(const CGContextRef& c, CGSize size, double top, double height, double waves, double phase,
          const CGColor& color) {
    CGContextSetFillColorWithColor(c, color);
    CGContextMoveToPoint(c, 0, size.height);
    // Sixty-one points across the width. `waves` counts full sine periods over the width and
    // `phase` shifts them, so stacked bands with different phases do not line up.
    for (int i = 0; i <= 60; ++i) {
        double x = size.width * i / 60;
        CGContextAddLineToPoint(c, x,
                                top + height * std::sin(phase + 2 * kPi * waves * x / size.width));
    }
    // The band closes down the right edge and along the bottom back to its start.
    CGContextAddLineToPoint(c, size.width, size.height);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

// Soft circles scattered by a fixed seed, so that every run draws the same picture.
void scatter(const CGContextRef& c, CGSize size, int count, double minR, double maxR,
             const CGColor& color, uint32_t seed, double maxY = 1) {
    auto next = [&seed] {
        // A linear congruential step that wraps modulo 2^32 in the unsigned seed; the top 24 bits
        // divided by 2^24 give a value in [0, 1).
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    CGContextSetFillColorWithColor(c, color);
    for (int i = 0; i < count; ++i) {
        // Three draws per circle, x, y and radius, in that order. A maxY below 1 keeps centres
        // high: 0.8 keeps them in the top 80%.
        double x = next() * size.width, y = next() * size.height * maxY;
        double r = minR + next() * (maxR - minR);
        CGContextFillEllipseInRect(c, CGRectMake(x - r, y - r, 2 * r, 2 * r));
    }
}

void cloud(const CGContextRef& c, double x, double y, double s) {
    // One wide base ellipse with two overlapping puffs on top, all in translucent white.
    CGContextSetFillColorWithColor(c, CGColorMake(1, 1, 1, 0.85));
    CGContextFillEllipseInRect(c, CGRectMake(x, y, s * 2.2, s * 0.8));
    CGContextFillEllipseInRect(c, CGRectMake(x + s * 0.4, y - s * 0.45, s, s));
    CGContextFillEllipseInRect(c, CGRectMake(x + s * 1.0, y - s * 0.3, s * 0.9, s * 0.9));
}

// The sixteen collage backgrounds: soft gradients and simple scenes.
void backgroundPicture(const CGContextRef& c, CGSize s, int n) {
    double w = s.width, h = s.height;
    // Gradient ends: straight down, or diagonally to the far corner.
    CGPoint top = CGPointMake(0, 0), bottom = CGPointMake(0, h), corner = CGPointMake(w, h);
    switch (n) {
    case 1:
        linearGradient(c, top, bottom, {0xfde2cf, 0xf7b7b2});
        break;
    case 2:
        linearGradient(c, top, corner, {0xcfe8f7, 0xd8f3e4});
        break;
    case 3:
        linearGradient(c, top, bottom, {0xe4dcf5, 0xb9cdf0});
        break;
    case 4: {
        fillAll(c, s, rgb(0xf6e3c8));
        std::vector<CGColor> glow = {rgb(0xfff6e6), rgb(0xf6e3c8)};
        const double at[] = {0, 1};
        // A radial glow from a point 0.4 of the way down, with radius 0.6 of the height. Its outer
        // colour equals the base fill and continues past the end, so the glow's edge does not
        // show.
        CGContextDrawRadialGradient(c, CGGradientCreateWithColors(glow, at),
                                    CGPointMake(w / 2, h * 0.4), 0, CGPointMake(w / 2, h * 0.4),
                                    h * 0.6, kCGGradientDrawsAfterEndLocation);
        break;
    }
    case 5: // sunset over hills
        linearGradient(c, top, CGPointMake(0, h * 0.7), {0x6d597a, 0xe56b6f, 0xf9c784});
        CGContextSetFillColorWithColor(c, rgb(0xfff1c9, 0.9));
        CGContextFillEllipseInRect(c, CGRectMake(w * 0.35, h * 0.48, w * 0.3, w * 0.3));
        hill(c, s, h * 0.66, h * 0.03, 1, 0.5, rgb(0x915f78));
        hill(c, s, h * 0.76, h * 0.04, 0.8, 2.0, rgb(0x4a3b5c));
        break;
    case 6: // the sea
        linearGradient(c, top, CGPointMake(0, h * 0.55), {0x9fd3f0, 0xe6f4fb});
        CGContextSetFillColorWithColor(c, rgb(0xffffff, 0.9));
        CGContextFillEllipseInRect(c, CGRectMake(w * 0.62, h * 0.14, w * 0.16, w * 0.16));
        hill(c, s, h * 0.56, h * 0.005, 3, 0, rgb(0x5aa9d6));
        hill(c, s, h * 0.68, h * 0.01, 2.5, 1, rgb(0x3f8dc2));
        hill(c, s, h * 0.82, h * 0.012, 2, 2, rgb(0x2f75a8));
        hill(c, s, h * 0.92, h * 0.02, 1, 0, rgb(0xf1dfb8));
        break;
    case 7: // night sky with a crescent moon
        linearGradient(c, top, bottom, {0x1b2541, 0x3d5a80});
        // Ninety stars of radius 0.8 to 2.2, seed 7, kept to the top 80%.
        scatter(c, s, 90, 0.8, 2.2, CGColorMake(1, 1, 1, 0.8), 7, 0.8);
        CGContextSetFillColorWithColor(c, rgb(0xfdf3d0));
        CGContextFillEllipseInRect(c, CGRectMake(w * 0.6, h * 0.1, w * 0.2, w * 0.2));
        // The crescent: a second disc in another colour, laid over the moon 0.05 of the width to
        // the right and slightly higher, leaves only a sliver of the first.
        CGContextSetFillColorWithColor(c, rgb(0x1e2946));
        CGContextFillEllipseInRect(c, CGRectMake(w * 0.65, h * 0.085, w * 0.2, w * 0.2));
        hill(c, s, h * 0.85, h * 0.02, 1, 1, rgb(0x151d33));
        break;
    case 8: // bokeh
        linearGradient(c, top, corner, {0x234e52, 0x3c7a6f});
        scatter(c, s, 30, w * 0.04, w * 0.13, rgb(0xfff4d6, 0.12), 8);
        scatter(c, s, 20, w * 0.02, w * 0.06, rgb(0xfff4d6, 0.2), 88);
        break;
    case 9: // clouds
        linearGradient(c, top, bottom, {0x7fb8e6, 0xd4ecfb});
        cloud(c, w * 0.1, h * 0.15, w * 0.2);
        cloud(c, w * 0.55, h * 0.3, w * 0.16);
        cloud(c, w * 0.2, h * 0.55, w * 0.24);
        cloud(c, w * 0.65, h * 0.75, w * 0.14);
        break;
    case 10: { // mountains
        linearGradient(c, top, bottom, {0xdbe9f4, 0xf5f8fb});
        const int shades[] = {0xa9c1d9, 0x7d9cbc, 0x52708f};
        for (int i = 0; i < 3; ++i) {
            CGContextSetFillColorWithColor(c, rgb(shades[i]));
            // Three ranges, back to front, with bases at 0.62, 0.74 and 0.86 of the height.
            double base = h * (0.62 + 0.12 * i);
            CGContextMoveToPoint(c, 0, h);
            CGContextAddLineToPoint(c, 0, base);
            for (int k = 0; k < 4; ++k) {
                // Each range has four peaks a third of the width apart, and the middle range
                // shifts by half a peak. Peak heights alternate between 0.12 and 0.16 of the
                // height, and the last peak runs past the right edge before the path drops to the
                // bottom corner.
                double x0 = w * (k + 0.5 * (i % 2)) / 3;
                CGContextAddLineToPoint(c, x0 + w / 6, base - h * (0.12 + 0.04 * ((k + i) % 2)));
                CGContextAddLineToPoint(c, x0 + w / 3, base);
            }
            CGContextAddLineToPoint(c, w, h);
            CGContextClosePath(c);
            CGContextFillPath(c);
        }
        break;
    }
    case 11: // a meadow
        linearGradient(c, top, CGPointMake(0, h * 0.6), {0xbfe3f5, 0xf4fafc});
        hill(c, s, h * 0.6, h * 0.03, 0.7, 0.3, rgb(0xa7d08c));
        hill(c, s, h * 0.72, h * 0.03, 0.6, 2.5, rgb(0x7fb069));
        // Forty flowers of radius 3 to 6, seed 11, scattered over the whole picture.
        scatter(c, CGSizeMake(w, h), 40, 3, 6, rgb(0xfdf0f5), 11, 1);
        break;
    case 12:
        linearGradient(c, CGPointMake(w, 0), CGPointMake(0, h), {0xd6f5e3, 0xfdf6c7});
        break;
    case 13: // dunes
        linearGradient(c, top, CGPointMake(0, h * 0.5), {0xf8d9b0, 0xfdf1de});
        hill(c, s, h * 0.55, h * 0.04, 0.6, 0, rgb(0xeab676));
        hill(c, s, h * 0.7, h * 0.05, 0.5, 2, rgb(0xd99a5b));
        hill(c, s, h * 0.85, h * 0.04, 0.7, 4, rgb(0xc7844a));
        break;
    case 14: // snow
        linearGradient(c, top, bottom, {0xcfe0ee, 0xeef4f9});
        hill(c, s, h * 0.72, h * 0.03, 0.8, 1, rgb(0xffffff));
        scatter(c, s, 120, 1.5, 4, CGColorMake(1, 1, 1, 0.9), 14, 0.8);
        break;
    case 15:
        linearGradient(c, top, corner, {0xf6c9d0, 0xf7e1b5});
        break;
    default: // pastel bubbles
        linearGradient(c, top, bottom, {0xfdeff4, 0xe7f0fd});
        scatter(c, s, 18, w * 0.05, w * 0.14, rgb(0xf3a6a0, 0.18), 16);
        scatter(c, s, 18, w * 0.05, w * 0.14, rgb(0x98c1d9, 0.2), 160);
        break;
    }
}

bool writeBackgrounds(const std::string& folder) {
    // Full pictures are 600 by 900, and thumbnails are squares of 180.
    const CGSize full = CGSizeMake(600, 900);
    const double thumb = 180;
    for (int n = 1; n <= 16; ++n) {
        Painter picture = [n](const CGContextRef& c, CGSize s) { backgroundPicture(c, s, n); };
        // The thumbnail is the picture's middle square, as the grid's square cells show it.
        Painter square = [&](const CGContextRef& c, CGSize) {
            // Scale by 180/600 = 0.3 on the width, then shift up by (900 − 600)/2 = 150 picture
            // points, so rows 150 to 750 of the picture fill the 180-point square.
            CGContextScaleCTM(c, thumb / full.width, thumb / full.width);
            CGContextTranslateCTM(c, 0, -(full.height - full.width) / 2);
            backgroundPicture(c, full, n);
        };
        std::string number = std::to_string(n);
        if (!writeJpeg(folder, "FreeImageBackground" + number + ".jpg", full, picture) ||
            !writeJpeg(folder, "PzlImageBackground" + number + ".jpg", CGSizeMake(thumb, thumb),
                       square)) {
            return false;
        }
    }
    return true;
}

// --- The more-apps rows and our store's app icons -------------------------------------

// A five-pointed star of outer radius `radius` centred at `centre`.
void starAt(const CGContextRef& c, CGPoint centre, double radius) {
    CGContextSaveGState(c);
    CGContextTranslateCTM(c, centre.x, centre.y);
    // star draws at 0.15 of its tile, so passing radius / 0.15 makes the outer radius exactly
    // `radius`; the translation puts its centre at `centre`.
    star(c, radius / 0.15);
    CGContextRestoreGState(c);
}

// Eleven rows of five stars, the top one full and each row below half a star less, down
// to the empty bottom row: the rows cut the rating into half-star steps.
void starStrip(const CGContextRef& c, CGSize size) {
    // For the 88 by 209 strip a row is 19 points high, and the radius is min(9.12, 8.36) = 8.36.
    const double rowHeight = size.height / 11;
    const double radius = std::min(rowHeight * 0.48, size.width / 10 * 0.95);
    for (int row = 0; row < 11; ++row) {
        const int halves = 10 - row;
        const double y = rowHeight * (row + 0.5);
        for (int n = 0; n < 5; ++n) {
            const CGPoint centre = CGPointMake(size.width / 10 * (2 * n + 1), y);
            CGContextSetFillColorWithColor(c, rgb(0xc8c8c8));
            starAt(c, centre, radius);
            // The half-stars this star fills: in row 3 (seven halves) stars 0 to 2 are full, star
            // 3 is half and star 4 stays grey.
            const int filled = std::clamp(halves - 2 * n, 0, 2);
            if (filled == 0) {
                continue;
            }
            CGContextSaveGState(c);
            // The clip keeps radius × filled of the star's width, measured from its left edge: its
            // left half, or all of it.
            CGContextClipToRect(
                c, CGRectMake(centre.x - radius, y - radius, radius * filled, radius * 2));
            CGContextSetFillColorWithColor(c, rgb(0xf5a623));
            starAt(c, centre, radius);
            CGContextRestoreGState(c);
        }
    }
}

// The icon shape as an image mask reads it: dark inside the rounded square, white outside.
void iconMask(const CGContextRef& c, CGSize size) {
    // On the 64-point mask the corner radius is 0.22 of the width, about 14 points.
    fillAll(c, size, rgb(0xffffff));
    CGContextSetFillColorWithColor(c, rgb(0x000000));
    UIBezierPath::bezierPathWithRoundedRectCornerRadius(CGRectMake(0, 0, size.width, size.height),
                                                        size.width * 0.22)
        ->fill();
}

void iconShadow(const CGContextRef& c, CGSize size) {
    CGContextSetFillColorWithColor(c, rgb(0x000000, 0.18));
    // A translucent black rounded square shifted 1.5 points down, with the same corner ratio as
    // the mask.
    UIBezierPath::bezierPathWithRoundedRectCornerRadius(
        CGRectMake(0.5, 1.5, size.width - 1, size.height - 1.5), size.width * 0.22)
        ->fill();
}

void iconPlaceholder(const CGContextRef& c, CGSize size) {
    fillAll(c, size, rgb(0xe3e3e3));
    CGContextSetFillColorWithColor(c, rgb(0xc4c4c4));
    UIBezierPath::bezierPathWithOvalInRect(
        CGRectMake(size.width * 0.3, size.height * 0.3, size.width * 0.4, size.height * 0.4))
        ->fill();
}

// A made-up app's icon: a diagonal gradient of its two colours and a white glyph.
void storeIcon(const CGContextRef& c, CGSize size, int from, int to, int glyph) {
    // The gradient runs from the top-left corner to the bottom-right corner.
    linearGradient(c, CGPointMake(0, 0), CGPointMake(size.width, size.height), {from, to});
    // Glyph positions use the width only, because the icons are square.
    const double w = size.width;
    CGContextSetFillColorWithColor(c, rgb(0xffffff));
    switch (glyph) {
    case 0: // a collage grid
        // Four squares of 0.25 w in a 2 × 2 grid, stepping 0.29 w, which leaves gaps of 0.04 w.
        for (int i = 0; i < 4; ++i) {
            UIBezierPath::bezierPathWithRoundedRectCornerRadius(
                CGRectMake(w * (0.22 + 0.29 * (i % 2)), w * (0.22 + 0.29 * (i / 2)), w * 0.25,
                           w * 0.25),
                w * 0.04)
                ->fill();
        }
        break;
    case 1: // a star
        starAt(c, CGPointMake(w / 2, w * 0.53), w * 0.32);
        break;
    case 2: // a pencil stroke
        strokeWhite(UIBezierPath::bezierPathWithOvalInRect(
                        CGRectMake(w * 0.25, w * 0.25, w * 0.5, w * 0.5)),
                    w * 0.08);
        break;
    case 3: // a sticker: a circle with a folded corner
        UIBezierPath::bezierPathWithOvalInRect(CGRectMake(w * 0.2, w * 0.2, w * 0.6, w * 0.6))
            ->fill();
        break;
    default: // a camera
        UIBezierPath::bezierPathWithRoundedRectCornerRadius(
            CGRectMake(w * 0.18, w * 0.32, w * 0.64, w * 0.44), w * 0.06)
            ->fill();
        // The lens is filled in the gradient's end colour, so it reads as a hole in the white
        // body.
        CGContextSetFillColorWithColor(c, rgb(to));
        UIBezierPath::bezierPathWithOvalInRect(CGRectMake(w * 0.38, w * 0.4, w * 0.24, w * 0.24))
            ->fill();
        break;
    }
}

bool writeStoreArt(const std::string& resources, const std::string& storeIcons) {
    std::string bundle = resources + "/MAAppsViewController.bundle";
    std::error_code ec;
    // The error code keeps a failure here from throwing; it shows up instead as the first write
    // failing.
    std::filesystem::create_directories(bundle, ec);
    bool ok = writePicture(bundle, "MAStarsImage", CGSizeMake(88, 209), false, starStrip) &&
              writePicture(bundle, "MAMaskImage", CGSizeMake(64, 64), true, iconMask) &&
              writePicture(bundle, "MAShadowImage", CGSizeMake(66, 67), false, iconShadow) &&
              writePicture(bundle, "MAPlaceholderImage", CGSizeMake(64, 64), true, iconPlaceholder);
    // With no store folder only the bundle is written, and its result is returned.
    if (!ok || storeIcons.empty()) {
        return ok;
    }
    std::filesystem::create_directories(storeIcons, ec);
    struct Icon {
        const char* name;
        int from, to, glyph;
    };
    const Icon icons[] = {
        {"collage", 0x35c5d2, 0x2a7fd4, 0},        {"collage-pro", 0xf7b733, 0xfc4a1a, 0},
        {"puzzle-frames", 0x8e54e9, 0x4776e6, 1},  {"sketch-pad", 0x56ab2f, 0xa8e063, 2},
        {"sticker-studio", 0xff5e62, 0xff9966, 3}, {"tablet-painter", 0x606c88, 0x3f4c6b, 2},
        {"retro-camera", 0x333333, 0x8a8a8a, 4},
    };
    for (const auto& icon : icons) {
        Painter paint = [icon](const CGContextRef& c, CGSize s) {
            storeIcon(c, s, icon.from, icon.to, icon.glyph);
        };
        // The store's 100-point artwork, as sharp as a 2x screen shows it.
        if (!writePNG(storeIcons + "/" + icon.name + ".png", CGSizeMake(100, 100), true, 2,
                      paint)) {
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    // One argument names the resources folder and an optional second names the store icons; any
    // other count is a usage error with exit 2.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make-art RESOURCES-FOLDER [STORE-ICONS-FOLDER]\n");
        return 2;
    }
    std::string resources = argv[1];
    std::string hud = resources + "/OVProgressHUD.bundle";
    std::error_code ec;
    std::filesystem::create_directories(hud, ec);
    CGSize icon = CGSizeMake(37, 37), button = CGSizeMake(100, 100);
    // The && chain stops at the first failure, so later files are not written and the tool exits
    // 1.
    bool ok = writePicture(hud, "success", icon, false,
                           [](const CGContextRef& c, CGSize s) { hudIcon(c, s, true); }) &&
              writePicture(hud, "error", icon, false,
                           [](const CGContextRef& c, CGSize s) { hudIcon(c, s, false); }) &&
              writePicture(resources, "mainBG", CGSizeMake(375, 667), true, menuBackground) &&
              writePicture(resources, "boardMix", button, false, boardMix) &&
              writePicture(resources, "davuVov", button, false, davuVov) &&
              writePicture(resources, "setting", button, false, setting) &&
              writePicture(resources, "back", CGSizeMake(22, 22), false, back) &&
              writePicture(resources, "make", CGSizeMake(90, 38), false, make) &&
              writePicture(resources, "selected", CGSizeMake(20, 20), false,
                           [](const CGContextRef& c, CGSize s) { badge(c, s, 0x35c5d2, true); }) &&
              writePicture(resources, "delete", CGSizeMake(20, 20), false,
                           [](const CGContextRef& c, CGSize s) { badge(c, s, 0xe5484d, false); }) &&
              writePicture(resources, "dropdownArrow", CGSizeMake(14, 8), false, dropdownArrow) &&
              writePicture(resources, "AD", CGSizeMake(30, 22), false, adBadge) &&
              writePicture(resources, "share", CGSizeMake(22, 22), false, share) &&
              writeModeIcons(resources) &&
              writePicture(resources, "edit", CGSizeMake(26, 26), false, editIcon) &&
              writePicture(resources, "addOrDelete", CGSizeMake(26, 26), false, addOrDeleteIcon) &&
              writePicture(resources, "round", CGSizeMake(22, 22), false, roundThumb) &&
              writePicture(resources, "radius", CGSizeMake(20, 20), false, radiusIcon) &&
              writePicture(resources, "separation", CGSizeMake(20, 20), false, separationIcon) &&
              writePicture(resources, "border", CGSizeMake(20, 20), false, borderIcon) &&
              writeColorList(resources) && writePatterns(resources) &&
              writeBackgrounds(resources) && writeStoreArt(resources, argc == 3 ? argv[2] : "");
    return ok ? 0 : 1;
}
