// The lazy pixel pipeline behind a CIImage, as the filters and the context build on it: a
// libvips image of 32-bit float samples in 0...1, rows from the top of the extent down,
// and how its alpha is held. Opaque pictures carry three bands (red, green, blue) and
// never pay for alpha; the others carry four, straight or premultiplied, whichever the
// last filter produced. Colour filters want straight colour, filters that move or mix
// pixels want premultiplied; each asks for the form it needs and the conversion is added
// only when the form differs.
//
// Pixels that come from a premultiplied bitmap, and what filters that only move pixels or
// change colour one pixel at a time make of them, are also held as the bitmap's own bytes
// (premultiplied B, G, R, A): those filters and the context then work on a quarter of the
// data with no conversions, as the library's own 8-bit operations do. The float samples
// are then derived from the bytes, and the operations that derive them built, only when a
// filter first asks for them: most pipelines of bytes never need them, and building
// operations is much of what a small picture's render costs.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vips/vips8>

enum class CIAlpha { Opaque, Straight, Premultiplied };

class CIImagePipeline {
public:
    CIImagePipeline(vips::VImage pixels, CIAlpha alpha)
        : pixels_(std::move(pixels)), alpha_(alpha), width_(pixels_.width()),
          height_(pixels_.height()) {}
    // Premultiplied pixels held as bytes: four bands of 8-bit B, G, R, A. `opaque` when
    // every alpha is 255, so the float samples are three opaque bands.
    static std::shared_ptr<const CIImagePipeline> withBytes(vips::VImage bgra, bool opaque);

    // Any thread.
    const vips::VImage& pixels() const;
    CIAlpha alpha() const { return alpha_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The premultiplied B, G, R, A bytes, when the pipeline holds them.
    const std::optional<vips::VImage>& bytes() const { return bytes_; }

    // Four bands, colour multiplied by alpha.
    vips::VImage premultiplied() const;
    // Four bands, colour not multiplied by alpha (transparent pixels are black).
    vips::VImage straight() const;

private:
    CIImagePipeline(vips::VImage bgra, bool opaque);

    // Set once: at construction, or for a pipeline of bytes on first use.
    mutable vips::VImage pixels_;
    mutable std::once_flag derived_;
    CIAlpha alpha_;
    int width_, height_;
    std::optional<vips::VImage> bytes_;
};
