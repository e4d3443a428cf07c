/*
 * Resolves ad sizes by their flags. Standard sizes match exact sides; full-width and smart sizes
 * take the screen's portrait bounds and a height per idiom; fluid sizes take the main window's
 * width; custom ones keep their sides. Validation resolves a size and checks it against the screen
 * in either orientation. Description, boxing and parsing turn sizes into and out of text and
 * values. Device, application and window state are read on every call, so results follow rotation
 * and screen changes.
 */
#include "ads/core/public/ZADAdSize.h"

#include "ads/base/NSError+ZADInternalErrorAdditions.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADDevice.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/NSValue.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// The sizes that stand for themselves without any flag, in the order sizes are matched.
constexpr std::array kStandardSizes{kZADAdSizeBanner,          kZADAdSizeLargeBanner,
                                    kZADAdSizeMediumRectangle, kZADAdSizeFullBanner,
                                    kZADAdSizeLeaderboard,     kZADAdSizeSkyscraper};

// Compares sides only; callers check the flags themselves.
bool isStandard(CGSize size) {
    return std::any_of(kStandardSizes.begin(), kStandardSizes.end(),
                       [size](ZADAdSize standard) { return standard.size == size; });
}

// The smart banner's height on this idiom; none on an idiom without a table.
std::optional<CGFloat> smartBannerHeight(uint64_t flags) {
    // Heights in points: phone 50, or 32 in landscape; tablet 90, or 66 when skinny.
    // kZADAdSizeSmartBannerLandscape has flags 26 = 16|8|2, so on a phone it gets 32. The
    // landscape flag is ignored on a tablet and the skinny flag on a phone.
    switch (UIDevice::currentDevice()->userInterfaceIdiom()) {
    case UIUserInterfaceIdiom::Phone:
        return (flags & kZADAdSizeFlagLandscape) ? 32 : 50;
    case UIUserInterfaceIdiom::Pad:
        return (flags & kZADAdSizeFlagSkinny) ? 66 : 90;
    default:
        return std::nullopt;
    }
}

CGSize fluidSize(ZADAdSize size) {
    // A fluid size given sides keeps them; only the zero size follows the window.
    if (size.size != CGSizeZero) {
        return size.size;
    }
    auto window = ZADApplication::sharedInstance()->mainWindow();
    if (!window) {
        return CGSizeZero;
    }
    const CGSize bounds = window->bounds().size;
    // Systems before 8 kept window bounds upright whatever the interface's orientation.
    const auto orientation = UIApplication::sharedApplication()->statusBarOrientation();
    const bool landscape = orientation == UIInterfaceOrientation::LandscapeRight ||
                           orientation == UIInterfaceOrientation::LandscapeLeft;
    // There the long side is the height, so in landscape it becomes the width; e.g. a 320 by 568
    // window gives 568 by 1.
    if (landscape && !ZADDevice::sharedInstance()->isOSAtLeastMajorMinorPatch(8, 0, 0)) {
        return CGSizeMake(bounds.height, 1);
    }
    return CGSizeMake(bounds.width, 1);
}

} // namespace

ZADAdSize ZADAdSizeMakeFromSize(CGSize size) {
    // The sides -1 by -1 map to the invalid constant, so they are never taken as a custom size.
    if (size == kZADAdSizeInvalid.size) {
        return kZADAdSizeInvalid;
    }
    for (const ZADAdSize& standard : kStandardSizes) {
        if (standard.size == size) {
            return standard;
        }
    }
    // Any other sides, zero included, get only the custom flag; e.g. 320 by 60 becomes {320x60,
    // custom}.
    return {size, kZADAdSizeFlagCustom};
}

ZADAdSize ZADAdSizeMakeFullWidth(CGFloat height) {
    // The width 0 is not read: ZADAdSizeGetCGSize takes the screen's width instead.
    return {CGSizeMake(0, height), kZADAdSizeFlagCustom | kZADAdSizeFlagFullWidth};
}

ZADAdSize ZADAdSizeMakeFluid(CGFloat width, CGFloat height) {
    return {CGSizeMake(width, height), kZADAdSizeFlagFluid};
}

bool ZADAdSizeIsEqual(ZADAdSize a, ZADAdSize b) {
    return a.flags == b.flags && a.size == b.size;
}

bool ZADAdSizeIsFluid(ZADAdSize size) {
    return (size.flags & kZADAdSizeFlagFluid) != 0;
}

bool ZADAdSizeIsFullWidth(ZADAdSize size) {
    return (size.flags & kZADAdSizeFlagFullWidth) != 0;
}

bool ZADAdSizeIsSmartBanner(ZADAdSize size) {
    return (size.flags & kZADAdSizeFlagSmartBanner) != 0;
}

CGSize ZADAdSizeGetCGSize(ZADAdSize size) {
    // A size without flags resolves only if it is one of the six standard sizes; a hand-built
    // {320x60, 0} or the invalid size gives zero.
    if (size.flags == 0) {
        return isStandard(size.size) ? size.size : CGSizeZero;
    }
    if (ZADAdSizeIsFluid(size)) {
        return fluidSize(size);
    }
    // Smart banners and custom full-width sizes both need the idiom's height table, so a custom
    // full width on another idiom also gives zero.
    if (ZADAdSizeIsFullWidth(size)) {
        const CGSize portrait =
            ZADDevice::sharedInstance()->standardizedPortraitScreenBounds().size;
        // Landscape takes the portrait bounds' height as the width; on 320 by 568 bounds, a smart
        // landscape banner on a phone is 568 by 32.
        const CGFloat width =
            (size.flags & kZADAdSizeFlagLandscape) ? portrait.height : portrait.width;
        const auto height = smartBannerHeight(size.flags);
        if (!height) {
            return CGSizeZero;
        }
        if (ZADAdSizeIsSmartBanner(size)) {
            return CGSizeMake(width, *height);
        }
        if (size.flags & kZADAdSizeFlagCustom) {
            return CGSizeMake(width, size.size.height);
        }
        // A full width with neither the smart nor the custom flag stands for no size.
        return CGSizeZero;
    }
    // Other flags, such as skinny or landscape alone, resolve only together with the custom flag.
    return (size.flags & kZADAdSizeFlagCustom) ? size.size : CGSizeZero;
}

bool ZADAdSizeValidate(ZADAdSize size, std::shared_ptr<NSError>* error) {
    const auto fail = [error](std::string message) {
        if (error) {
            *error = ZADInternalErrorAdditions::zad_errorWithCodeDescription(
                ZADInternalErrorAdditions::kZADInternalErrorInvalidArgument, std::move(message));
        }
        return false;
    };
    // Only the exact invalid constant fails here. Other sizes that resolve to zero pass, since
    // zero fits any screen.
    if (size.flags == 0 && size.size == kZADAdSizeInvalid.size) {
        return fail("Invalid ad size.");
    }
    // Fluid sizes are accepted without being resolved.
    if (ZADAdSizeIsFluid(size)) {
        return true;
    }
    const CGSize resolved = ZADAdSizeGetCGSize(size);
    const CGSize bounds = ZADDevice::sharedInstance()->standardizedPortraitScreenBounds().size;
    // A negative side counts by its magnitude. For example, 728 by 90 on 320 by 568 bounds fits
    // neither orientation, since 728 exceeds 568.
    const CGFloat width = std::fabs(resolved.width);
    const CGFloat height = std::fabs(resolved.height);
    if ((width <= bounds.width && height <= bounds.height) ||
        (width <= bounds.height && height <= bounds.width)) {
        return true;
    }
    return fail("Not enough space to show ad with custom size, " + NSStringFromCGSize(resolved) +
                ". Please use a size that fits the current screen bounds of " +
                NSStringFromCGSize(bounds) + ".");
}

std::string ZADAdSizeDescription(ZADAdSize size) {
    // The table compares flags as well as sides, so a hand-built {320x50, custom} is not named
    // kZADAdSizeBanner.
    static const std::array<std::pair<ZADAdSize, const char*>, 12> kNamed{{
        {kZADAdSizeBanner, "kZADAdSizeBanner"},
        {kZADAdSizeLargeBanner, "kZADAdSizeLargeBanner"},
        {kZADAdSizeMediumRectangle, "kZADAdSizeMediumRectangle"},
        {kZADAdSizeFullBanner, "kZADAdSizeFullBanner"},
        {kZADAdSizeLeaderboard, "kZADAdSizeLeaderboard"},
        {kZADAdSizeSkyscraper, "kZADAdSizeSkyscraper"},
        {kZADAdSizeSmartBannerSkinnyPortrait, "kZADAdSizeSmartBannerSkinnyPortrait"},
        {kZADAdSizeSmartBannerSkinnyLandscape, "kZADAdSizeSmartBannerSkinnyLandscape"},
        {kZADAdSizeSmartBannerPortrait, "kZADAdSizeSmartBannerPortrait"},
        {kZADAdSizeSmartBannerLandscape, "kZADAdSizeSmartBannerLandscape"},
        {kZADAdSizeFluid, "kZADAdSizeFluid"},
        {kZADAdSizeInvalid, "kZADAdSizeInvalid"},
    }};
    for (const auto& [named, name] : kNamed) {
        if (ZADAdSizeIsEqual(named, size)) {
            return name;
        }
    }
    // Full width is checked before custom because a custom full-width size carries both flags.
    if (ZADAdSizeIsFullWidth(size)) {
        return NSString::stringWithFormat("Full width ZADAdSize with height: %f", size.size.height);
    }
    if (size.flags & kZADAdSizeFlagCustom) {
        return "Custom ZADAdSize: " + NSStringFromCGSize(size.size);
    }
    if (ZADAdSizeIsFluid(size)) {
        return "Fluid ZADAdSize: " + NSStringFromCGSize(size.size);
    }
    // Anything else, such as an unnamed flagless size, shows its flags in hex.
    return NSString::stringWithFormat("ZADAdSize: %@, %lx", NSStringFromCGSize(size.size),
                                      static_cast<unsigned long>(size.flags));
}

std::shared_ptr<NSValue> ZADAdSizeToValue(ZADAdSize size) {
    return NSValue::valueWithBytesObjCType(size, kZADAdSizeObjCType);
}

ZADAdSize ZADAdSizeFromValue(const std::shared_ptr<NSValue>& value) {
    ZADAdSize size = kZADAdSizeInvalid;
    // When getValueOfType reports failure, the result is the invalid size.
    if (!value || !value->getValueOfType(&size, kZADAdSizeObjCType)) {
        return kZADAdSizeInvalid;
    }
    return size;
}

CGSize ZADAdSizeFromString(std::string_view text) {
    // Both numbers must be there: "320" or "320x" is no size rather than one of no height.
    const size_t x = text.find('x');
    // The text is rejected when it has no x, an x at either end, or more than one x; "320x50x2"
    // gives zero. Only a lowercase x separates the sides.
    if (x == std::string_view::npos || x == 0 || x + 1 == text.size() ||
        text.find('x', x + 1) != std::string_view::npos) {
        return CGSizeZero;
    }
    std::string pair(text);
    std::replace(pair.begin(), pair.end(), 'x', ',');
    // "320x50" becomes "{320,50}" for the platform's size parser, which then reads any non-numeric
    // parts.
    return CGSizeFromString("{" + pair + "}");
}
