/*
 * Implements the CGContext drawing functions on cairo. Each context's State owns a cairo surface
 * and cairo_t over a pixel buffer, plus a stack of GState values pushed and popped together with
 * cairo's own save and restore. Path calls are built through the CGPath functions and appended to
 * cairo's current path. Painting calls take that path out, wrap it in a Painter closure and hand
 * it to a Compositor with blend mode, alpha, shadow and soft mask, between beginDrawing and
 * endDrawing so that cairo and the caller's pixels agree. Layouts cairo cannot draw in place are
 * mirrored through a surface of cairo's own, and large image-context buffers are recycled on the
 * main thread.
 */
#include "platform/graphics/CGContext.h"

#include "platform/base/NSThread.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/Compositor.h"
#include "platform/graphics/GradientPainter.h"
#include "platform/graphics/PixelBufferPool.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// The current path taken out of cairo, shared by the painters that draw it.
using CairoPath = std::shared_ptr<cairo_path_t>;

// ARGB and RGB are stored as cairo's 32-bit pixels; Gray and Alpha take one byte a pixel.
enum class PixelLayout { ARGB, RGB, Gray, Alpha };

// RGB takes four bytes as well, because CAIRO_FORMAT_RGB24 stores each pixel in 32 bits with one
// byte unused.
size_t bytesPerPixel(PixelLayout layout) {
    return layout == PixelLayout::ARGB || layout == PixelLayout::RGB ? 4 : 1;
}

// The cairo format the layout is drawn in; grey is drawn in RGB and converted.
cairo_format_t cairoFormat(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::ARGB:
        return CAIRO_FORMAT_ARGB32;
    case PixelLayout::Alpha:
        return CAIRO_FORMAT_A8;
    default:
        return CAIRO_FORMAT_RGB24;
    }
}

// The pixels of image contexts that have ended, kept for the next image context of the same
// size: a window rendered each frame would otherwise have a window's worth of pixels
// freshly mapped, zeroed by the system, faulted in and handed back every time. Only large
// buffers are kept (small ones come cheaply from the allocator's heap), a few of them of
// bounded size together, the oldest let go first; and only on the main thread, where
// windows render, so that they need no lock.
constexpr size_t kLeastKeptPixelBytes = 256 * 1024;
// At most this many buffers are kept at once.
constexpr size_t kMostKeptPixelBuffers = 4;
// The kept buffers together stay within this many bytes, and a single buffer larger than this is
// never kept.
constexpr size_t kMostKeptPixelBytes = 48 * 1024 * 1024;

// Ordered oldest first: keepPixels appends at the back and lets go from the front.
std::vector<std::vector<uint8_t>>& keptPixels() {
    // Never destroyed: contexts may end while the process does.
    static auto* buffers = new std::vector<std::vector<uint8_t>>;
    return *buffers;
}

// `bytes` zeroed bytes: the buffer of that size kept last, when there is one (its pages are
// the likeliest still to be in the caches).
std::vector<uint8_t> takePixels(size_t bytes) {
    // Off the main thread, or for small sizes, the list is not touched and a fresh zeroed vector
    // is made.
    if (bytes >= kLeastKeptPixelBytes && NSThread::isMainThread()) {
        auto& kept = keptPixels();
        // Searching from the back finds the newest buffer whose size matches exactly; a 1000 x 800
        // ARGB context needs 3,200,000 bytes and reuses only a buffer of that same size.
        auto found = std::find_if(kept.rbegin(), kept.rend(),
                                  [bytes](const auto& buffer) { return buffer.size() == bytes; });
        if (found != kept.rend()) {
            std::vector<uint8_t> pixels = std::move(*found);
            // std::next(found).base() is the forward iterator to the element that the reverse
            // iterator `found` names, so exactly that buffer is erased.
            kept.erase(std::next(found).base());
            // The buffer still holds an earlier context's drawing, and a new context must start
            // blank like a freshly allocated one.
            std::fill(pixels.begin(), pixels.end(), uint8_t(0));
            return pixels;
        }
    }
    return std::vector<uint8_t>(bytes, 0);
}

// Takes the buffer by value: one that is not kept is freed when this returns.
void keepPixels(std::vector<uint8_t> pixels) {
    // A 100 x 100 ARGB buffer (40,000 bytes) is under the 256 KiB threshold and is simply dropped.
    if (pixels.size() < kLeastKeptPixelBytes || pixels.size() > kMostKeptPixelBytes ||
        !NSThread::isMainThread()) {
        return;
    }
    auto& kept = keptPixels();
    kept.push_back(std::move(pixels));
    // The total is summed after the new buffer joins, so it counts toward the limits.
    size_t total = 0;
    for (const auto& buffer : kept) {
        total += buffer.size();
    }
    // Lets the oldest go until both limits hold: with four 12 MiB buffers kept (48 MiB), a fifth
    // of 12 MiB makes five and 60 MiB, so the first is erased, leaving four and 48 MiB.
    while (kept.size() > kMostKeptPixelBuffers || total > kMostKeptPixelBytes) {
        total -= kept.front().size();
        kept.erase(kept.begin());
    }
}

// A shadow in base space; `on` is false whenever its colour has zero alpha, so an invisible shadow
// costs nothing.
struct Shadow {
    bool on = false;
    CGSize offset;
    double blur = 0;
    CGColor color;
};

// The part of the graphics state cairo does not hold: line width, cap, join, dash, miter limit,
// antialiasing and the clip live in cairo and follow cairo_save and cairo_restore.
struct GState {
    // User space to cairo's device space (pixels, y down). When it cannot be inverted
    // nothing is drawn and cairo keeps the last usable matrix.
    CGAffineTransform ctm;
    // While true, painting, path building and clipping do nothing.
    bool singular = false;
    CGColor fill;
    CGColor stroke;
    // Kept within 0...1 by CGContextSetAlpha.
    double alpha = 1;
    CGBlendMode blendMode = kCGBlendModeNormal;
    CGInterpolationQuality interpolation = kCGInterpolationDefault;
    CGTextDrawingMode textDrawingMode = kCGTextFill;
    // In base space; applyColor places pattern tiles from it.
    CGSize patternPhase;
    Shadow shadow;
    // Device-space coverage (A8) from ClipToMask, multiplied into everything drawn.
    std::shared_ptr<cairo_surface_t> softMask;
};

// CGAffineTransform's a, b, c, d, tx, ty line up with cairo's xx, yx, xy, yy, x0, y0.
cairo_matrix_t toCairo(const CGAffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

bool invertible(const CGAffineTransform& t) {
    // Besides a zero determinant, one too small for its reciprocal is refused: a determinant of
    // 1e-320 gives 1/det = infinity, which cairo could not invert either.
    double det = t.a * t.d - t.b * t.c;
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty) && det != 0 && std::isfinite(1 / det);
}

// Any quality not named here, the default included, becomes CAIRO_FILTER_GOOD.
cairo_filter_t cairoFilter(CGInterpolationQuality quality) {
    switch (quality) {
    case kCGInterpolationNone:
        return CAIRO_FILTER_NEAREST;
    case kCGInterpolationLow:
        return CAIRO_FILTER_BILINEAR;
    case kCGInterpolationHigh:
        return CAIRO_FILTER_BEST;
    default:
        return CAIRO_FILTER_GOOD;
    }
}

// Only its address matters: it names the user-data slot where a surface keeps its image alive.
const cairo_user_data_key_t kImageKey{};

// Whether cairo can take the image as a source at all.
bool drawable(const CGImageRef& image) {
    if (!image) {
        return false;
    }
    // Sides beyond kMaxSide are refused before cairo is asked for a surface of that size.
    if (image->width() > CGContext::kMaxSide || image->height() > CGContext::kMaxSide) {
        NSLog("Image of %zu x %zu pixels is too large to draw.", image->width(), image->height());
        return false;
    }
    return true;
}

// A cairo surface showing the image's pixels: shared with the image (kept alive by the
// surface) when cairo can read them as they are, converted otherwise. Grey images become
// RGB; image masks become their coverage (A8) when `asCoverage`.
CairoSurfacePtr imageSurface(const CGImageRef& image, bool asCoverage) {
    // `wide` means four bytes a pixel; only Gray8 is narrow.
    const int w = int(image->width()), h = int(image->height());
    const bool wide = image->format() != CGImagePixelFormat::Gray8;
    // Gray8 becomes A8 coverage for a mask use or RGB24 otherwise; RGB24 stays RGB24; every other
    // wide format is read as ARGB32.
    const cairo_format_t format = !wide ? (asCoverage ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_RGB24)
                                  : image->format() == CGImagePixelFormat::RGB24
                                      ? CAIRO_FORMAT_RGB24
                                      : CAIRO_FORMAT_ARGB32;
    const auto* data = image->data();
    // Sharing needs rows and data on 4-byte boundaries so that cairo reads whole 32-bit pixels in
    // place.
    if (wide && image->bytesPerRow() % 4 == 0 && reinterpret_cast<uintptr_t>(data) % 4 == 0) {
        CairoSurfacePtr shared(cairo_image_surface_create_for_data(
            const_cast<unsigned char*>(data), format, w, h, int(image->bytesPerRow())));
        // The surface holds a CGImageRef of its own, so the image's pixels live as long as the
        // surface; cairo calls the deleter when the surface is destroyed.
        cairo_surface_set_user_data(shared.get(), &kImageKey, new CGImageRef(image),
                                    [](void* p) { delete static_cast<CGImageRef*>(p); });
        return shared;
    }
    // Otherwise the pixels are copied into a surface with cairo's own stride.
    CairoSurfacePtr copy(cairo_image_surface_create(format, w, h));
    // Flush before writing into a surface's memory directly and mark it dirty afterwards, as cairo
    // requires.
    cairo_surface_flush(copy.get());
    unsigned char* out = cairo_image_surface_get_data(copy.get());
    const int stride = cairo_image_surface_get_stride(copy.get());
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = data + size_t(y) * image->bytesPerRow();
        unsigned char* target = out + size_t(y) * size_t(stride);
        if (wide) {
            // Wide rows are copied byte for byte, w * 4 bytes a row, dropping any row padding.
            std::memcpy(target, row, size_t(w) * 4);
        } else if (format == CAIRO_FORMAT_A8) {
            for (int x = 0; x < w; ++x) {
                // A mask image's samples are inverted into coverage: a sample of 0 becomes 255
                // (fully painted) and 200 becomes 55.
                target[x] = image->isMask() ? 255 - row[x] : row[x];
            }
        } else {
            for (int x = 0; x < w; ++x) {
                uint32_t v = row[x];
                // A grey sample becomes an opaque pixel with that value in all three channels:
                // 0x80 gives 0xff808080.
                uint32_t pixel = 0xff000000u | v << 16 | v << 8 | v;
                std::memcpy(target + 4 * x, &pixel, 4);
            }
        }
    }
    cairo_surface_mark_dirty(copy.get());
    return copy;
}

// Maps user space onto the image's pixels so that its top row lands at rect's maxY.
cairo_matrix_t imageMatrix(const CGImage& image, const CGRect& rect) {
    // Pixels per user unit along each side. A 200 x 100 image in the rect (10, 20, 50, 25) gives
    // sx = sy = 4; user point (10, 45), the rect's top-left, maps to pixel (0, 0) and (60, 20) to
    // (200, 100). The negated sy flips rows.
    double sx = double(image.width()) / rect.size.width;
    double sy = double(image.height()) / rect.size.height;
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, -sy, -rect.origin.x * sx, CGRectGetMaxY(rect) * sy);
    return m;
}

} // namespace

// Everything one context holds; the public functions reach it through state().
struct CGContext::State {
    PixelLayout layout = PixelLayout::ARGB;
    size_t width = 0;
    size_t height = 0;
    size_t bytesPerRow = 0;
    // Either the caller's buffer, which the context does not own, or ownedData's storage.
    uint8_t* data = nullptr; // the pixels the caller sees
    std::vector<uint8_t> ownedData;
    // Whether `ownedData` is kept for a later image context when this one ends.
    bool keepsPixels = false;
    // cairo's surface: over `data`, or (mirrored) its own pixels converted from and to
    // `data` around each drawing, when cairo cannot draw the caller's layout.
    CairoSurfacePtr surface;
    // Chosen once by makeContext; beginDrawing and endDrawing copy only while it is true.
    bool mirrored = false;
    // Device pixels per point: the image context's scale, 1 for bitmap contexts.
    double scale = 1;
    // True for bitmap contexts (origin at the bottom left, y up), false for image contexts (top
    // left, y down).
    bool yUp = true;
    CairoContextPtr cr;
    // Starts with one GState; CGContextRestoreGState never pops that last one.
    std::vector<GState> states{GState{}};

    GState& gs() { return states.back(); }

    // Pixels in: the caller may have written them since the last drawing.
    void beginDrawing() {
        // Unmirrored, cairo draws straight into `data`; marking it dirty makes cairo drop anything
        // it cached of those pixels.
        if (!mirrored) {
            cairo_surface_mark_dirty(surface.get());
            return;
        }
        // Flushes cairo's pending work before overwriting its memory by hand.
        cairo_surface_flush(surface.get());
        unsigned char* out = cairo_image_surface_get_data(surface.get());
        const size_t stride = size_t(cairo_image_surface_get_stride(surface.get()));
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* row = data + y * bytesPerRow;
            unsigned char* target = out + y * stride;
            // Grey rows are widened to opaque RGB pixels, since the surface is RGB24.
            if (layout == PixelLayout::Gray) {
                for (size_t x = 0; x < width; ++x) {
                    uint32_t v = row[x];
                    uint32_t pixel = 0xff000000u | v << 16 | v << 8 | v;
                    std::memcpy(target + 4 * x, &pixel, 4);
                }
            } else {
                // Other layouts are mirrored only for their stride or alignment, so their bytes
                // copy unchanged.
                std::memcpy(target, row, width * bytesPerPixel(layout));
            }
        }
        cairo_surface_mark_dirty(surface.get());
    }

    // Pixels out, to where the caller reads them.
    void endDrawing() {
        // Flushing also serves the unmirrored case, where it is all that is needed for `data` to
        // show the drawing.
        cairo_surface_flush(surface.get());
        if (!mirrored) {
            return;
        }
        const unsigned char* in = cairo_image_surface_get_data(surface.get());
        const size_t stride = size_t(cairo_image_surface_get_stride(surface.get()));
        for (size_t y = 0; y < height; ++y) {
            const unsigned char* source = in + y * stride;
            uint8_t* row = data + y * bytesPerRow;
            if (layout == PixelLayout::Gray) {
                for (size_t x = 0; x < width; ++x) {
                    uint32_t pixel;
                    std::memcpy(&pixel, source + 4 * x, 4);
                    uint32_t r = pixel >> 16 & 0xff, g = pixel >> 8 & 0xff, b = pixel & 0xff;
                    // Luma weights that sum to 256, with 128 to round: white gives (256 * 255 +
                    // 128) >> 8 = 255, pure red gives (77 * 255 + 128) >> 8 = 77.
                    row[x] = uint8_t((77 * r + 150 * g + 29 * b + 128) >> 8);
                }
            } else {
                std::memcpy(row, source, width * bytesPerPixel(layout));
            }
        }
    }

    // Sets `color` as the source of `c`. Pattern colours tile from the pattern phase in
    // base space, whatever the current transform.
    void applyColor(cairo_t* c, const CGColor& color) const {
        // A plain colour, or a pattern cairo cannot draw, is set as a flat colour from the
        // components.
        if (!color.isPattern() || !drawable(color.pattern)) {
            cairo_set_source_rgba(c, color.r, color.g, color.b, color.a);
            return;
        }
        CairoSurfacePtr tile = imageSurface(color.pattern, false);
        // Partial alpha is baked into a faded ARGB copy of the tile, since a surface pattern has
        // no alpha of its own.
        if (color.a < 1) {
            CairoSurfacePtr faded(cairo_image_surface_create(
                CAIRO_FORMAT_ARGB32, int(color.pattern->width()), int(color.pattern->height())));
            {
                CairoContextPtr f(cairo_create(faded.get()));
                cairo_set_source_surface(f.get(), tile.get(), 0, 0);
                cairo_paint_with_alpha(f.get(), color.a);
            }
            tile = std::move(faded);
        }
        CairoPatternPtr pattern(cairo_pattern_create_for_surface(tile.get()));
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
        // The filter is read from the state current when the painter runs, not when the colour was
        // set.
        cairo_pattern_set_filter(pattern.get(), cairoFilter(states.back().interpolation));
        // With patternScale 1 and a context scale of 2 this is 0.5, so a tile 10 pixels high spans
        // 20 device pixels.
        const double perPixel = color.patternScale / scale; // pattern pixels per device pixel
        const CGSize phase = states.back().patternPhase;
        const double tileHeight = double(color.pattern->height()) / perPixel;
        const double ax = phase.width * scale;
        // A tile's top-left corner in device pixels: at the phase in a top-left base
        // space, a tile's height above it in a bottom-left one.
        const double ay =
            yUp ? double(height) - phase.height * scale - tileHeight : phase.height * scale;
        cairo_matrix_t deviceToPattern, userToDevice, userToPattern;
        cairo_matrix_init(&deviceToPattern, perPixel, 0, 0, perPixel, -ax * perPixel,
                          -ay * perPixel);
        cairo_get_matrix(c, &userToDevice);
        // cairo_matrix_multiply applies its first operand first, so this maps user space to device
        // space and then to the pattern; since cairo reads a pattern's matrix in the user space
        // current at set_source, the CTM cancels out and tiles stay fixed in device space.
        cairo_matrix_multiply(&userToPattern, &userToDevice, &deviceToPattern);
        cairo_pattern_set_matrix(pattern.get(), &userToPattern);
        cairo_set_source(c, pattern.get());
    }

    // The shadow in device pixels: offsets and blur are in base space, whose y runs up in
    // a bitmap context; the blur stands for twice the deviation.
    Compositor::Shadow deviceShadow() const {
        const Shadow& shadow = states.back().shadow;
        // In a bitmap context (scale 1, y up), offset (3, 4) and blur 6 become dx 3, dy -4 and a
        // deviation of 3.
        return {shadow.offset.width * scale,
                (yUp ? -shadow.offset.height : shadow.offset.height) * scale,
                shadow.blur * scale / 2, shadow.color};
    }

    // A fresh Compositor each time, over the current cairo_t and surface.
    Compositor compositor() const { return Compositor(cr.get(), surface.get()); }

    // Puts a painting operation on the pixels through alpha, blend mode, shadow and soft
    // mask.
    void paint(const Compositor::Painter& painter, CGBlendMode mode, double alpha, bool shadowed) {
        // A non-invertible CTM or a cairo context in an error state draws nothing, and leaves the
        // caller's pixels untouched.
        if (gs().singular || cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
            return;
        }
        beginDrawing();
        Compositor::Operation operation{mode, alpha, std::nullopt, gs().softMask.get()};
        // The shadow is added only when the caller allows it and the state has a visible one;
        // CGContextClearRect passes false.
        if (shadowed && gs().shadow.on) {
            operation.shadow = deviceShadow();
        }
        compositor().paint(painter, operation);
        endDrawing();
    }

    void paint(const Compositor::Painter& painter) {
        // Ordinary painting uses the state's blend mode and alpha and allows its shadow.
        paint(painter, gs().blendMode, gs().alpha, true);
    }

    // The current path, taken out of cairo (in the current user space).
    CairoPath takePath() {
        // The copy is in the current user space; cairo's path is then cleared, so a painting call
        // consumes the current path.
        CairoPath path(cairo_copy_path(cr.get()), cairo_path_destroy);
        cairo_new_path(cr.get());
        return path;
    }

    Compositor::Painter pathPainter(CairoPath path, bool fill, bool evenOdd, bool stroke) {
        // Colours are captured now, while the pattern filter and phase are read when the painter
        // runs.
        const CGColor fillColor = gs().fill;
        const CGColor strokeColor = gs().stroke;
        return
            [this, path, fill, evenOdd, stroke, fillColor, strokeColor](cairo_t* c, bool coverage) {
                // The painter starts from an empty path and appends its own copy, so it can be run
                // more than once on any cairo_t.
                cairo_new_path(c);
                cairo_append_path(c, path.get());
                if (fill) {
                    // A coverage pass paints black: only where the shape lands matters, not its
                    // colour.
                    coverage ? cairo_set_source_rgb(c, 0, 0, 0) : applyColor(c, fillColor);
                    cairo_set_fill_rule(c, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                   : CAIRO_FILL_RULE_WINDING);
                    // Preserve keeps the path so that the stroke below runs over the same outline.
                    cairo_fill_preserve(c);
                }
                if (stroke) {
                    coverage ? cairo_set_source_rgb(c, 0, 0, 0) : applyColor(c, strokeColor);
                    cairo_stroke_preserve(c);
                }
                cairo_new_path(c);
            };
    }

    // Appends a path given in the current user space; `skipFirst` drops its leading move
    // (the current point it was built from).
    void appendPath(const CGPath& path, bool skipFirst) {
        // Under a singular CTM the elements are dropped rather than added through cairo's older
        // matrix.
        if (gs().singular) {
            return;
        }
        cairo_t* c = cr.get();
        for (const auto& e : path.elements()) {
            if (skipFirst) {
                skipFirst = false;
                continue;
            }
            const auto& p = e.points;
            switch (e.type) {
            case CGPathElementType::MoveToPoint:
                cairo_move_to(c, p[0].x, p[0].y);
                break;
            case CGPathElementType::AddLineToPoint:
                cairo_line_to(c, p[0].x, p[0].y);
                break;
            case CGPathElementType::AddQuadCurveToPoint: {
                // A quadratic is raised to a cubic: each control point lies two thirds of the way
                // from an end toward the quadratic's control point. From (0, 0) with control (3,
                // 3) to (6, 0) the cubic controls are (2, 2) and (4, 2). Without a current point
                // the control point stands in for the start.
                double x = p[0].x, y = p[0].y;
                if (cairo_has_current_point(c)) {
                    cairo_get_current_point(c, &x, &y);
                }
                cairo_curve_to(c, x + 2.0 / 3.0 * (p[0].x - x), y + 2.0 / 3.0 * (p[0].y - y),
                               p[1].x + 2.0 / 3.0 * (p[0].x - p[1].x),
                               p[1].y + 2.0 / 3.0 * (p[0].y - p[1].y), p[1].x, p[1].y);
                break;
            }
            case CGPathElementType::AddCurveToPoint:
                cairo_curve_to(c, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                break;
            case CGPathElementType::CloseSubpath:
                cairo_close_path(c);
                break;
            }
        }
    }

    // Builds on the current path through the CGPath functions: `build` receives a path
    // that starts at the current point, if there is one.
    void extendPath(const std::function<void(const CGMutablePathRef&)>& build) {
        // Seeding the CGPath with a move to cairo's current point lets the CGPath functions
        // connect from it; appendPath then drops that move, because cairo already has the point.
        auto path = CGPathCreateMutable();
        const bool continues = cairo_has_current_point(cr.get());
        if (continues) {
            double x, y;
            cairo_get_current_point(cr.get(), &x, &y);
            path->moveTo(CGPointMake(x, y));
        }
        build(path);
        appendPath(*path, continues);
    }

    CGPathRef copyPath() const {
        CairoPath path(cairo_copy_path(cr.get()), cairo_path_destroy);
        auto result = CGPathCreateMutable();
        bool afterClose = false;
        // Each element spans header.length entries (two for a move or line, four for a curve, one
        // for a close), so the index steps from header to header.
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t* d = &path->data[i];
            switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                // cairo restates the subpath's start after each close.
                if (!afterClose) {
                    result->moveTo(CGPointMake(d[1].point.x, d[1].point.y));
                }
                break;
            case CAIRO_PATH_LINE_TO:
                result->lineTo(CGPointMake(d[1].point.x, d[1].point.y));
                break;
            case CAIRO_PATH_CURVE_TO:
                result->curveTo(CGPointMake(d[1].point.x, d[1].point.y),
                                CGPointMake(d[2].point.x, d[2].point.y),
                                CGPointMake(d[3].point.x, d[3].point.y));
                break;
            case CAIRO_PATH_CLOSE_PATH:
                result->close();
                break;
            }
            // Tracks whether the previous element closed a subpath, for the move check above.
            afterClose = d->header.type == CAIRO_PATH_CLOSE_PATH;
        }
        // A path with no elements comes back as null.
        return result->isEmpty() ? nullptr : result;
    }

    void setCTM(const CGAffineTransform& t) {
        // The transform is stored even when singular, so that later transforms compose onto it and
        // can make it usable again; cairo meanwhile keeps the last invertible matrix.
        gs().ctm = t;
        gs().singular = !invertible(t);
        if (!gs().singular) {
            cairo_matrix_t m = toCairo(t);
            cairo_set_matrix(cr.get(), &m);
        }
    }
};

CGContext::CGContext(std::unique_ptr<State> state) : state_(std::move(state)) {}
CGContext::~CGContext() {
    // Only image contexts own pixels that are worth keeping.
    if (state_->keepsPixels) {
        // Nothing of cairo's may draw into the pixels once they are kept.
        state_->cr.reset();
        state_->surface.reset();
        keepPixels(std::move(state_->ownedData));
    }
}

cairo_t* CGContext::cairo() const {
    return state_->cr.get();
}

double CGContext::deviceScale() const {
    return state_->scale;
}

CGTextDrawingMode CGContext::textDrawingMode() const {
    return state_->gs().textDrawingMode;
}

// Fills a shape that the callback draws itself with the fill colour, leaving any path under
// construction where it was.
void CGContext::fillShape(const std::function<void(cairo_t*)>& shape) {
    State& s = *state_;
    const CGColor fill = s.gs().fill;
    // The shape may fill a path of its own: the current path waits aside.
    CairoPath kept = s.takePath();
    s.paint([&s, &shape, fill](cairo_t* c, bool coverage) {
        // Black in the coverage pass, the fill colour otherwise; the callback then sets its path
        // and fills.
        coverage ? cairo_set_source_rgb(c, 0, 0, 0) : s.applyColor(c, fill);
        shape(c);
    });
    // Puts the caller's path back, so a path under construction survives the fill.
    cairo_append_path(s.cr.get(), kept.get());
}

namespace {

// Validates the size and row bytes, finds or allocates the pixels, decides whether cairo can draw
// them in place, then creates the surface and cairo_t and sets the starting CTM. Every failure
// logs under `function` and returns null.
CGContextRef makeContext(PixelLayout layout, size_t width, size_t height, size_t bytesPerRow,
                         void* data, double scale, bool yUp, const char* function,
                         bool keepsPixels = false) {
    if (!CGContext::canHoldPixels(width, height)) {
        NSLog("%s: unsupported size %zu x %zu.", function, width, height);
        return nullptr;
    }
    const size_t minimumRow = width * bytesPerPixel(layout);
    if (bytesPerRow == 0) {
        // A row of zero means the default: the minimum rounded up to 4 bytes, so a Gray context 10
        // pixels wide gets 12 bytes a row and ARGB 10 wide gets 40.
        bytesPerRow = (minimumRow + 3) / 4 * 4;
    }
    if (bytesPerRow < minimumRow) {
        NSLog("%s: invalid data bytes/row: should be at least %zu.", function, minimumRow);
        return nullptr;
    }
    auto state = std::make_unique<CGContext::State>();
    state->layout = layout;
    state->width = width;
    state->height = height;
    state->bytesPerRow = bytesPerRow;
    state->scale = scale;
    state->yUp = yUp;
    if (data) {
        state->data = static_cast<uint8_t*>(data);
    } else {
        // Image contexts may reuse a kept buffer; other owned pixels come freshly zeroed.
        state->ownedData = keepsPixels ? takePixels(bytesPerRow * height)
                                       : std::vector<uint8_t>(bytesPerRow * height, 0);
        state->data = state->ownedData.data();
        // Set only for pixels the context owns, never for a caller's buffer.
        state->keepsPixels = keepsPixels;
    }
    // cairo has no grey format, needs strides that are multiples of 4 within int range and
    // 4-byte-aligned data: a caller's Gray buffer, or an ARGB one with a 42-byte stride, is
    // therefore mirrored.
    state->mirrored = layout == PixelLayout::Gray || bytesPerRow % 4 != 0 ||
                      bytesPerRow > size_t(INT32_MAX) ||
                      reinterpret_cast<uintptr_t>(state->data) % 4 != 0;
    const cairo_format_t format = cairoFormat(layout);
    if (state->mirrored) {
        // A mirrored surface has cairo's own pixels and stride; beginDrawing and endDrawing
        // convert them.
        state->surface.reset(cairo_image_surface_create(format, int(width), int(height)));
    } else {
        state->surface.reset(cairo_image_surface_create_for_data(state->data, format, int(width),
                                                                 int(height), int(bytesPerRow)));
    }
    if (cairo_surface_status(state->surface.get()) != CAIRO_STATUS_SUCCESS) {
        NSLog("%s: cannot make a %zu x %zu surface.", function, width, height);
        // The state, with any pixels it owns, is freed on return.
        return nullptr;
    }
    state->cr.reset(cairo_create(state->surface.get()));
    // Lines start one unit wide.
    cairo_set_line_width(state->cr.get(), 1);
    // Bitmap contexts flip y about the height, so with height 100 the user point (10, 0) lands on
    // device row 100; image contexts scale points to pixels with the origin top left.
    state->setCTM(yUp ? CGAffineTransformMake(1, 0, 0, -1, 0, double(height))
                      : CGAffineTransformMakeScale(scale, scale));
    return std::make_shared<CGContext>(std::move(state));
}

} // namespace

// A side of zero is refused as well.
bool CGContext::canHoldPixels(size_t pixelWidth, size_t pixelHeight) {
    // Each side is checked first, so that the product cannot overflow.
    return pixelWidth > 0 && pixelHeight > 0 && pixelWidth <= kMaxSide && pixelHeight <= kMaxSide &&
           pixelWidth * pixelHeight <= kMaxPixels;
}

size_t CGContext::pixelsCovering(double points, double scale) {
    // The small tolerance keeps a product a hair above a whole number from gaining a pixel: 10.3
    // points at scale 2 gives 21 pixels, while 100.0000000001 gives 100. Results under 1 or above
    // kMaxSide come back as 0.
    const double pixels = std::ceil(points * scale - 1e-9);
    return pixels >= 1 && pixels <= double(kMaxSide) ? size_t(pixels) : 0;
}

// Opaque contexts draw in RGB and the rest in ARGB, with the default stride, top-left origin and
// owned pixels that are recycled.
CGContextRef CGContext::createImageContext(size_t pixelWidth, size_t pixelHeight, double scale,
                                           bool opaque) {
    // A window's render each frame makes one of the same size: its pixels are kept.
    return makeContext(opaque ? PixelLayout::RGB : PixelLayout::ARGB, pixelWidth, pixelHeight, 0,
                       nullptr, scale, false, "UIGraphicsBeginImageContext", true);
}

// Bitmap contexts.

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, const CGColorSpaceRef& space,
                                   uint32_t bitmapInfo) {
    // Only the alpha bits of bitmapInfo pick the layout.
    const uint32_t alphaInfo = bitmapInfo & kCGBitmapAlphaInfoMask;
    PixelLayout layout;
    if (bitsPerComponent != 8) {
        NSLog("CGBitmapContextCreate: unsupported %zu bits/component.", bitsPerComponent);
        return nullptr;
    }
    // Alpha-only takes precedence over the colour space, which is then not looked at.
    if (alphaInfo == kCGImageAlphaOnly) {
        layout = PixelLayout::Alpha;
    } else if (space && space->model == CGColorSpace::Model::Gray &&
               alphaInfo == kCGImageAlphaNone) {
        layout = PixelLayout::Gray;
    } else if (space && space->model == CGColorSpace::Model::RGB &&
               (alphaInfo == kCGImageAlphaPremultipliedFirst ||
                alphaInfo == kCGImageAlphaPremultipliedLast)) {
        // Premultiplied alpha first and last both map to the same ARGB layout, stored as cairo's
        // ARGB32.
        layout = PixelLayout::ARGB;
    } else if (space && space->model == CGColorSpace::Model::RGB &&
               (alphaInfo == kCGImageAlphaNoneSkipFirst ||
                alphaInfo == kCGImageAlphaNoneSkipLast)) {
        layout = PixelLayout::RGB;
    } else {
        // Anything else is logged with its colour space and alpha bits and refused.
        NSLog("CGBitmapContextCreate: unsupported parameter combination: colour space %s, "
              "alpha info %u.",
              !space                                     ? "none"
              : space->model == CGColorSpace::Model::RGB ? "RGB"
                                                         : "grey",
              alphaInfo);
        return nullptr;
    }
    // Bitmap contexts are always at scale 1 with y up.
    return makeContext(layout, width, height, bytesPerRow, data, 1, true, "CGBitmapContextCreate");
}

// These accessors answer null or 0 for a null context.
void* CGBitmapContextGetData(const CGContextRef& c) {
    return c ? c->state().data : nullptr;
}

size_t CGBitmapContextGetWidth(const CGContextRef& c) {
    return c ? c->state().width : 0;
}

size_t CGBitmapContextGetHeight(const CGContextRef& c) {
    return c ? c->state().height : 0;
}

size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c) {
    return c ? c->state().bytesPerRow : 0;
}

// Copies the pixels into a pooled buffer with rows packed tight.
CGImageRef CGBitmapContextCreateImage(const CGContextRef& c) {
    if (!c) {
        return nullptr;
    }
    auto& s = c->state();
    // Flushing makes cairo's drawing visible in an unmirrored surface's memory; a mirrored one
    // already wrote its pixels back in endDrawing.
    cairo_surface_flush(s.surface.get());
    const bool narrow = s.layout == PixelLayout::Gray;
    // Gray stays one byte a pixel; Alpha is widened to four, like the other layouts.
    const size_t rowBytes = s.width * (narrow ? 1 : 4);
    auto pixels = PixelBufferPool::take(rowBytes * s.height);
    for (size_t y = 0; y < s.height; ++y) {
        const uint8_t* row = s.data + y * s.bytesPerRow;
        uint8_t* target = pixels.get() + y * rowBytes;
        if (s.layout == PixelLayout::Alpha) {
            for (size_t x = 0; x < s.width; ++x) {
                // Alpha becomes a premultiplied pixel with that alpha and zero colour: coverage
                // 0x80 gives 0x80000000.
                uint32_t pixel = uint32_t(row[x]) << 24;
                std::memcpy(target + 4 * x, &pixel, 4);
            }
        } else {
            // Gray, RGB and ARGB rows copy as they are, minus the source's row padding.
            std::memcpy(target, row, rowBytes);
        }
    }
    const CGImagePixelFormat format = narrow ? CGImagePixelFormat::Gray8
                                      : s.layout == PixelLayout::RGB
                                          ? CGImagePixelFormat::RGB24
                                          : CGImagePixelFormat::ARGB32Premultiplied;
    return CGImage::create(s.width, s.height, format, rowBytes, std::move(pixels),
                           rowBytes * s.height);
}

// Graphics state.

void CGContextSaveGState(const CGContextRef& c) {
    if (c) {
        auto& s = c->state();
        // cairo's state and the GState stack are saved together, so RestoreGState can undo both.
        cairo_save(s.cr.get());
        s.states.push_back(s.gs());
    }
}

void CGContextRestoreGState(const CGContextRef& c) {
    if (!c) {
        return;
    }
    auto& s = c->state();
    // The base state is never popped; an unmatched restore is logged and ignored.
    if (s.states.size() < 2) {
        NSLog("CGContextRestoreGState: invalid context: no saved state to restore.");
        return;
    }
    cairo_restore(s.cr.get());
    s.states.pop_back();
}

void CGContextTranslateCTM(const CGContextRef& c, CGFloat tx, CGFloat ty) {
    if (c) {
        // Transforms compose onto the stored CTM, even a singular one, and setCTM decides whether
        // cairo follows.
        c->state().setCTM(CGAffineTransformTranslate(c->state().gs().ctm, tx, ty));
    }
}

void CGContextScaleCTM(const CGContextRef& c, CGFloat sx, CGFloat sy) {
    if (c) {
        c->state().setCTM(CGAffineTransformScale(c->state().gs().ctm, sx, sy));
    }
}

void CGContextRotateCTM(const CGContextRef& c, CGFloat angle) {
    if (c) {
        c->state().setCTM(CGAffineTransformRotate(c->state().gs().ctm, angle));
    }
}

void CGContextConcatCTM(const CGContextRef& c, const CGAffineTransform& transform) {
    if (c) {
        // `transform` applies first and the current CTM after it.
        c->state().setCTM(CGAffineTransformConcat(transform, c->state().gs().ctm));
    }
}

CGAffineTransform CGContextGetCTM(const CGContextRef& c) {
    if (!c) {
        return CGAffineTransformIdentity;
    }
    const auto& s = c->state();
    // The stored CTM followed by a flip about the height: for a bitmap context, whose stored CTM
    // starts as that same flip, y goes to height - (height - y) = y, so its starting CTM reads as
    // the identity.
    return CGAffineTransformConcat(s.states.back().ctm,
                                   CGAffineTransformMake(1, 0, 0, -1, 0, double(s.height)));
}

void CGContextSetFillColorWithColor(const CGContextRef& c, const CGColor& color) {
    if (c) {
        c->state().gs().fill = color;
    }
}

void CGContextSetStrokeColorWithColor(const CGContextRef& c, const CGColor& color) {
    if (c) {
        c->state().gs().stroke = color;
    }
}

void CGContextSetRGBFillColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGContextSetFillColorWithColor(c, CGColorMake(r, g, b, a));
}

void CGContextSetRGBStrokeColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGContextSetStrokeColorWithColor(c, CGColorMake(r, g, b, a));
}

void CGContextSetGrayFillColor(const CGContextRef& c, CGFloat gray, CGFloat alpha) {
    CGContextSetFillColorWithColor(c, CGColorMake(gray, gray, gray, alpha));
}

void CGContextSetLineWidth(const CGContextRef& c, CGFloat width) {
    // Non-finite widths are ignored and negative ones become 0.
    if (c && std::isfinite(width)) {
        cairo_set_line_width(c->cairo(), std::max(0.0, width));
    }
}

void CGContextSetLineCap(const CGContextRef& c, CGLineCap cap) {
    if (c) {
        // Any cap but round or square is drawn butt.
        cairo_set_line_cap(c->cairo(), cap == kCGLineCapRound    ? CAIRO_LINE_CAP_ROUND
                                       : cap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                                 : CAIRO_LINE_CAP_BUTT);
    }
}

void CGContextSetLineJoin(const CGContextRef& c, CGLineJoin join) {
    if (c) {
        // Any join but round or bevel is drawn miter.
        cairo_set_line_join(c->cairo(), join == kCGLineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                                        : join == kCGLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                   : CAIRO_LINE_JOIN_MITER);
    }
}

void CGContextSetTextDrawingMode(const CGContextRef& c, CGTextDrawingMode mode) {
    if (c) {
        c->state().gs().textDrawingMode = mode;
    }
}

void CGContextSetMiterLimit(const CGContextRef& c, CGFloat limit) {
    if (c && std::isfinite(limit)) {
        // Non-finite limits are ignored, and limits under 1 become 1.
        cairo_set_miter_limit(c->cairo(), std::max(1.0, limit));
    }
}

void CGContextSetLineDash(const CGContextRef& c, CGFloat phase, const CGFloat* lengths,
                          size_t count) {
    if (!c) {
        return;
    }
    // cairo refuses negative lengths and all-zero patterns; those draw solid lines.
    bool usable = lengths && count > 0 && std::isfinite(phase);
    bool anyPositive = false;
    for (size_t i = 0; usable && i < count; ++i) {
        usable = std::isfinite(lengths[i]) && lengths[i] >= 0;
        anyPositive = anyPositive || lengths[i] > 0;
    }
    if (usable && anyPositive) {
        cairo_set_dash(c->cairo(), lengths, int(count), phase);
    } else {
        cairo_set_dash(c->cairo(), nullptr, 0, 0);
    }
}

void CGContextSetAlpha(const CGContextRef& c, CGFloat alpha) {
    if (c) {
        // Values outside 0...1 are clamped, so 1.5 draws fully opaque.
        c->state().gs().alpha = std::clamp(alpha, 0.0, 1.0);
    }
}

void CGContextSetBlendMode(const CGContextRef& c, CGBlendMode mode) {
    if (c) {
        c->state().gs().blendMode = mode;
    }
}

void CGContextSetShouldAntialias(const CGContextRef& c, bool shouldAntialias) {
    if (c) {
        cairo_set_antialias(c->cairo(),
                            shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    }
}

void CGContextSetInterpolationQuality(const CGContextRef& c, CGInterpolationQuality quality) {
    if (c) {
        c->state().gs().interpolation = quality;
    }
}

void CGContextSetPatternPhase(const CGContextRef& c, CGSize phase) {
    if (c) {
        c->state().gs().patternPhase = phase;
    }
}

void CGContextSetShadowWithColor(const CGContextRef& c, CGSize offset, CGFloat blur,
                                 const CGColor& color) {
    if (c) {
        // A shadow with transparent colour is stored as off; negative blur becomes 0.
        c->state().gs().shadow = {color.a > 0, offset, std::max(0.0, blur), color};
    }
}

void CGContextSetShadow(const CGContextRef& c, CGSize offset, CGFloat blur) {
    // Black at one third opacity.
    CGContextSetShadowWithColor(c, offset, blur, CGColorMake(0, 0, 0, 1.0 / 3.0));
}

// The current path.

void CGContextBeginPath(const CGContextRef& c) {
    if (c) {
        cairo_new_path(c->cairo());
    }
}

void CGContextMoveToPoint(const CGContextRef& c, CGFloat x, CGFloat y) {
    if (c) {
        // Each path-building call goes through extendPath, which seeds it with the current point.
        c->state().extendPath(
            [&](const CGMutablePathRef& p) { CGPathMoveToPoint(p, nullptr, x, y); });
    }
}

void CGContextAddLineToPoint(const CGContextRef& c, CGFloat x, CGFloat y) {
    if (c) {
        c->state().extendPath(
            [&](const CGMutablePathRef& p) { CGPathAddLineToPoint(p, nullptr, x, y); });
    }
}

void CGContextAddCurveToPoint(const CGContextRef& c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                              CGFloat cp2y, CGFloat x, CGFloat y) {
    if (c) {
        c->state().extendPath([&](const CGMutablePathRef& p) {
            CGPathAddCurveToPoint(p, nullptr, cp1x, cp1y, cp2x, cp2y, x, y);
        });
    }
}

void CGContextAddQuadCurveToPoint(const CGContextRef& c, CGFloat cpx, CGFloat cpy, CGFloat x,
                                  CGFloat y) {
    if (c) {
        c->state().extendPath([&](const CGMutablePathRef& p) {
            CGPathAddQuadCurveToPoint(p, nullptr, cpx, cpy, x, y);
        });
    }
}

void CGContextAddArc(const CGContextRef& c, CGFloat x, CGFloat y, CGFloat radius,
                     CGFloat startAngle, CGFloat endAngle, int clockwise) {
    if (c) {
        c->state().extendPath([&](const CGMutablePathRef& p) {
            CGPathAddArc(p, nullptr, x, y, radius, startAngle, endAngle, clockwise != 0);
        });
    }
}

void CGContextAddArcToPoint(const CGContextRef& c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius) {
    if (c) {
        c->state().extendPath([&](const CGMutablePathRef& p) {
            CGPathAddArcToPoint(p, nullptr, x1, y1, x2, y2, radius);
        });
    }
}

void CGContextAddRect(const CGContextRef& c, CGRect rect) {
    CGContextAddRects(c, &rect, 1);
}

void CGContextAddRects(const CGContextRef& c, const CGRect* rects, size_t count) {
    if (c) {
        c->state().extendPath(
            [&](const CGMutablePathRef& p) { CGPathAddRects(p, nullptr, rects, count); });
    }
}

void CGContextAddEllipseInRect(const CGContextRef& c, CGRect rect) {
    if (c) {
        c->state().extendPath(
            [&](const CGMutablePathRef& p) { CGPathAddEllipseInRect(p, nullptr, rect); });
    }
}

void CGContextAddPath(const CGContextRef& c, const CGPathRef& path) {
    if (c && path) {
        c->state().extendPath([&](const CGMutablePathRef& p) { CGPathAddPath(p, nullptr, path); });
    }
}

void CGContextClosePath(const CGContextRef& c) {
    // Closing with no current point is ignored.
    if (c && cairo_has_current_point(c->cairo())) {
        cairo_close_path(c->cairo());
    }
}

bool CGContextIsPathEmpty(const CGContextRef& c) {
    // A null context counts as empty.
    return !c || !cairo_has_current_point(c->cairo());
}

CGRect CGContextGetPathBoundingBox(const CGContextRef& c) {
    return c ? CGPathGetBoundingBox(c->state().copyPath()) : CGRectNull;
}

CGPathRef CGContextCopyPath(const CGContextRef& c) {
    return c ? c->state().copyPath() : nullptr;
}

// Painting.

void CGContextDrawPath(const CGContextRef& c, CGPathDrawingMode mode) {
    if (!c) {
        return;
    }
    auto& s = c->state();
    // Every mode fills except kCGPathStroke; the even-odd modes switch the fill rule.
    const bool fill = mode != kCGPathStroke;
    const bool evenOdd = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
    const bool stroke =
        mode == kCGPathStroke || mode == kCGPathFillStroke || mode == kCGPathEOFillStroke;
    // The current path is consumed: after drawing it is empty.
    s.paint(s.pathPainter(s.takePath(), fill, evenOdd, stroke));
}

void CGContextFillPath(const CGContextRef& c) {
    CGContextDrawPath(c, kCGPathFill);
}

void CGContextEOFillPath(const CGContextRef& c) {
    CGContextDrawPath(c, kCGPathEOFill);
}

void CGContextStrokePath(const CGContextRef& c) {
    CGContextDrawPath(c, kCGPathStroke);
}

// Begins a new path, so a path under construction is discarded.
void CGContextFillRect(const CGContextRef& c, CGRect rect) {
    CGContextBeginPath(c);
    CGContextAddRect(c, rect);
    CGContextFillPath(c);
}

void CGContextStrokeRect(const CGContextRef& c, CGRect rect) {
    CGContextBeginPath(c);
    CGContextAddRect(c, rect);
    CGContextStrokePath(c);
}

void CGContextStrokeRectWithWidth(const CGContextRef& c, CGRect rect, CGFloat width) {
    if (!c) {
        return;
    }
    // The line width is set only for this stroke and restored afterwards; a non-finite width
    // leaves the previous one in force.
    const double previous = cairo_get_line_width(c->cairo());
    CGContextSetLineWidth(c, width);
    CGContextStrokeRect(c, rect);
    cairo_set_line_width(c->cairo(), previous);
}

void CGContextFillEllipseInRect(const CGContextRef& c, CGRect rect) {
    CGContextBeginPath(c);
    CGContextAddEllipseInRect(c, rect);
    CGContextFillPath(c);
}

void CGContextStrokeEllipseInRect(const CGContextRef& c, CGRect rect) {
    CGContextBeginPath(c);
    CGContextAddEllipseInRect(c, rect);
    CGContextStrokePath(c);
}

void CGContextClearRect(const CGContextRef& c, CGRect rect) {
    if (!c) {
        return;
    }
    auto& s = c->state();
    CGContextBeginPath(c);
    CGContextAddRect(c, rect);
    // Clear blend at full alpha with no shadow, whatever the state's alpha, blend mode and shadow.
    s.paint(s.pathPainter(s.takePath(), true, false, false), kCGBlendModeClear, 1, false);
}

namespace {
// The image as the source of a painting operation (or plain black when only what it
// covers is asked for).
void setImageSource(cairo_t* cr, bool coverage, const CGImageRef& image,
                    const cairo_matrix_t& matrix, cairo_filter_t filter, cairo_extend_t extend) {
    // The coverage pass only needs the area painted.
    if (coverage) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        return;
    }
    // The image surface and its pattern are built afresh each time the painter runs.
    CairoSurfacePtr source = imageSurface(image, false);
    CairoPatternPtr pattern(cairo_pattern_create_for_surface(source.get()));
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_pattern_set_extend(pattern.get(), extend);
    cairo_pattern_set_filter(pattern.get(), filter);
    cairo_set_source(cr, pattern.get());
}
} // namespace

void CGContextDrawImage(const CGContextRef& c, CGRect rect, const CGImageRef& image) {
    if (!c || CGRectIsEmpty(rect) || !drawable(image)) {
        return;
    }
    auto& s = c->state();
    rect = CGRectStandardize(rect);
    const cairo_matrix_t matrix = imageMatrix(*image, rect);
    const cairo_filter_t filter = cairoFilter(s.gs().interpolation);
    // An image mask paints the fill colour through the mask's coverage.
    if (image->isMask()) {
        const CGColor fill = s.gs().fill;
        s.paint([&s, &image, matrix, filter, fill](cairo_t* cr, bool coverage) {
            CairoSurfacePtr mask = imageSurface(image, true);
            CairoPatternPtr pattern(cairo_pattern_create_for_surface(mask.get()));
            cairo_pattern_set_matrix(pattern.get(), &matrix);
            cairo_pattern_set_filter(pattern.get(), filter);
            coverage ? cairo_set_source_rgb(cr, 0, 0, 0) : s.applyColor(cr, fill);
            cairo_mask(cr, pattern.get());
        });
        return;
    }
    s.paint([&image, &rect, matrix, filter](cairo_t* cr, bool coverage) {
        // Padding keeps the rectangle's edges sharp when the image is scaled.
        setImageSource(cr, coverage, image, matrix, filter, CAIRO_EXTEND_PAD);
        // Only the rectangle is filled; padding beyond the image's edges matters only where
        // filtering reaches past them.
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_fill(cr);
    });
}

void CGContextDrawTiledImage(const CGContextRef& c, CGRect rect, const CGImageRef& image) {
    if (!c || CGRectIsEmpty(rect) || !drawable(image)) {
        return;
    }
    auto& s = c->state();
    rect = CGRectStandardize(rect);
    const cairo_matrix_t matrix = imageMatrix(*image, rect);
    const cairo_filter_t filter = cairoFilter(s.gs().interpolation);
    // cairo_paint covers the whole clip, and the repeating pattern tiles from the image's place in
    // `rect`.
    s.paint([&image, matrix, filter](cairo_t* cr, bool coverage) {
        setImageSource(cr, coverage, image, matrix, filter, CAIRO_EXTEND_REPEAT);
        cairo_paint(cr);
    });
}

void CGContextDrawLinearGradient(const CGContextRef& c, const CGGradientRef& gradient,
                                 CGPoint startPoint, CGPoint endPoint, uint32_t options) {
    // A singular CTM draws nothing.
    if (!c || !gradient || c->state().gs().singular) {
        return;
    }
    auto& s = c->state();
    GradientPainter painter(gradient, options, s.cr.get(), s.width, s.height);
    // Paints only when the painter that linear returns tests true.
    if (auto linear = painter.linear(startPoint, endPoint)) {
        s.paint(linear);
    }
}

void CGContextDrawRadialGradient(const CGContextRef& c, const CGGradientRef& gradient,
                                 CGPoint startCenter, CGFloat startRadius, CGPoint endCenter,
                                 CGFloat endRadius, uint32_t options) {
    // Negative radii, like a singular CTM, draw nothing.
    if (!c || !gradient || c->state().gs().singular || startRadius < 0 || endRadius < 0) {
        return;
    }
    auto& s = c->state();
    GradientPainter painter(gradient, options, s.cr.get(), s.width, s.height);
    s.paint(painter.radial(startCenter, startRadius, endCenter, endRadius));
}

// Clipping.

namespace {
void clipToCurrentPath(const CGContextRef& c, bool evenOdd) {
    if (!c) {
        return;
    }
    cairo_t* cr = c->cairo();
    // Under a singular CTM the path is dropped and the clip stays as it was.
    if (c->state().gs().singular) {
        cairo_new_path(cr);
        return;
    }
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // cairo_clip intersects the clip with the path and consumes the path; cairo_restore undoes it.
    cairo_clip(cr);
}
} // namespace

void CGContextClip(const CGContextRef& c) {
    clipToCurrentPath(c, false);
}

void CGContextEOClip(const CGContextRef& c) {
    clipToCurrentPath(c, true);
}

void CGContextClipToRect(const CGContextRef& c, CGRect rect) {
    CGContextClipToRects(c, &rect, 1);
}

void CGContextClipToRects(const CGContextRef& c, const CGRect* rects, size_t count) {
    if (!c) {
        return;
    }
    auto& s = c->state();
    // The rectangles clip without disturbing a path under construction, which is put back
    // afterwards.
    CairoPath kept = s.takePath();
    CGContextAddRects(c, rects, count);
    // Winding rule: overlapping rectangles clip to their union.
    clipToCurrentPath(c, false);
    cairo_append_path(s.cr.get(), kept.get());
}

void CGContextClipToMask(const CGContextRef& c, CGRect rect, const CGImageRef& mask) {
    if (!c || c->state().gs().singular || !drawable(mask)) {
        return;
    }
    auto& s = c->state();
    rect = CGRectStandardize(rect);
    // An empty rect leaves a painter that draws nothing, so the mask is built from no coverage at
    // all.
    Compositor::Painter drawMask = [](cairo_t*, bool) {};
    if (!CGRectIsEmpty(rect)) {
        const cairo_matrix_t matrix = imageMatrix(*mask, rect);
        const cairo_filter_t filter = cairoFilter(s.gs().interpolation);
        // The mask fills only its rectangle, with edge pixels padded outward where filtering
        // reaches beyond them.
        drawMask = [&mask, &rect, matrix, filter](cairo_t* cr, bool) {
            CairoSurfacePtr source = imageSurface(mask, true);
            CairoPatternPtr pattern(cairo_pattern_create_for_surface(source.get()));
            cairo_pattern_set_matrix(pattern.get(), &matrix);
            cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(pattern.get(), filter);
            cairo_set_source(cr, pattern.get());
            cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
            cairo_fill(cr);
        };
    }
    // The new mask is built within the current soft mask and lives in the GState, so
    // CGContextRestoreGState drops it; the shared_ptr lets saved states share one surface.
    s.gs().softMask = std::shared_ptr<cairo_surface_t>(
        s.compositor().maskWithin(drawMask, s.gs().softMask.get()).release(),
        cairo_surface_destroy);
}
