// The store icons of the more-apps rows and of the house banner: fetched, drawn at the
// size they are shown and cut to the icon shape of the bundle's mask picture
// ("MAAppsViewController.bundle/MAMaskImage", dark where the icon shows).
#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

#include <memory>
#include <string>

class UIImage;

class MAIconLoader {
public:
    static constexpr const char* kMaskImageName = "MAAppsViewController.bundle/MAMaskImage";
    static constexpr double kTimeoutInterval = 15.0;

    // Main thread. The mask picture as an image mask; null when the bundle has none.
    static CGImageRef iconMask();
    // Forgets the mask (between tests).
    static void resetForTesting();

    // Blocks the calling thread (never the main one): fetches the URL (cached data first),
    // draws the picture opaque at `size` points and `scale`, and masks it. Null when
    // the URL is no http(s) URL, nothing came back, the data is no picture, or there is no
    // mask.
    static std::shared_ptr<UIImage> loadMaskedIcon(const std::string& url, CGSize size,
                                                   double scale, const CGImageRef& mask);
    // The drawing and masking alone.
    static std::shared_ptr<UIImage> maskedIcon(const UIImage& picture, CGSize size, double scale,
                                               const CGImageRef& mask);
};
