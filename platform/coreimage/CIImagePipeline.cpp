/*
 * Derives a pipeline's float samples from its bytes on demand and converts them between alpha
 * forms. A pipeline made by withBytes starts with an empty pixels_, which pixels() fills under a
 * once_flag. premultiplied() and straight() both go through pixels(), so the derivation runs at
 * most once per pipeline, whichever of them is called first.
 */
#include "platform/coreimage/CIImagePipeline.h"

using vips::VImage;

namespace {
VImage withOpaqueAlpha(const VImage& rgb) {
    return rgb.bandjoin_const({1.0});
}

// Samples here run from 0 to 1, so the alpha that means fully covered is 1.0.
vips::VOption* unitAlpha() {
    return VImage::option()->set("max_alpha", 1.0);
}
} // namespace

CIImagePipeline::CIImagePipeline(VImage bgra, bool opaque)
    : alpha_(opaque ? CIAlpha::Opaque : CIAlpha::Premultiplied), width_(bgra.width()),
      height_(bgra.height()), bytes_(std::move(bgra)) {}

std::shared_ptr<const CIImagePipeline> CIImagePipeline::withBytes(VImage bgra, bool opaque) {
    return std::shared_ptr<const CIImagePipeline>(new CIImagePipeline(std::move(bgra), opaque));
}

const VImage& CIImagePipeline::pixels() const {
    if (bytes_) {
        std::call_once(derived_, [this] {
            const VImage& bgra = *bytes_;
            // Reorders B, G, R (and A) into R, G, B (and A) and scales by 1/255, so byte 255
            // becomes 1.0; an opaque pipeline drops the alpha band.
            const VImage samples = alpha_ == CIAlpha::Opaque
                                       ? VImage::bandjoin({bgra[2], bgra[1], bgra[0]})
                                       : VImage::bandjoin({bgra[2], bgra[1], bgra[0], bgra[3]});
            pixels_ = samples.linear(1.0 / 255.0, 0.0);
        });
    }
    return pixels_;
}

VImage CIImagePipeline::premultiplied() const {
    switch (alpha_) {
    case CIAlpha::Opaque:
        // Opaque colour is the same premultiplied or straight, so a constant alpha of 1 is all
        // that is added.
        return withOpaqueAlpha(pixels());
    case CIAlpha::Straight:
        return pixels().premultiply(unitAlpha());
    case CIAlpha::Premultiplied:
        break;
    }
    return pixels();
}

VImage CIImagePipeline::straight() const {
    switch (alpha_) {
    case CIAlpha::Opaque:
        return withOpaqueAlpha(pixels());
    case CIAlpha::Premultiplied:
        return pixels().unpremultiply(unitAlpha());
    case CIAlpha::Straight:
        break;
    }
    return pixels();
}
