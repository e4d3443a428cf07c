/*
 * Parses a creative's resize parameters into properties and answers geometric questions about
 * them. Parsing needs all six keys and strict finite numbers. Close positions are indices shared
 * by the enum, kClosePositionNames and kClosePlaces, so the three must stay in the same order. The
 * close region and its autoresizing mask come from kClosePlaces, and validity is a containment
 * test of either the content or that region in the bounds.
 */
#include "ads/render/mraid/ZADMRAIDResizeProperties.h"

#include "platform/foundation/NSString.h"
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

namespace {

// The text as a finite number, when it is one whole (blanks around it aside): "", "NaN",
// "Infinity" and "320px" are none, where reading them leniently would give 0 or 320.
std::optional<double> finiteNumber(const std::string& text) {
    // from_chars does not skip whitespace, so the text is trimmed first.
    const std::string trimmed = NSString::stringByTrimmingWhitespaceAndNewlines(text);
    double value = 0;
    const char* end = trimmed.data() + trimmed.size();
    // from_chars also refuses a leading "+", so "+5" is no number. It can read "inf" or "nan",
    // which the isfinite check then rejects.
    const auto [stop, error] = std::from_chars(trimmed.data(), end, value);
    if (trimmed.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::shared_ptr<ZADMRAIDResizeProperties>
ZADMRAIDResizeProperties::MRAIDResizePropertiesWithDictionary(const Parameters& dictionary) {
    // A missing key gives null even when the others are well formed.
    for (const char* key :
         {"width", "height", "offsetX", "offsetY", "customClosePosition", "allowOffscreen"}) {
        if (!dictionary.contains(key)) {
            return nullptr;
        }
    }
    const auto width = finiteNumber(dictionary.at("width"));
    const auto height = finiteNumber(dictionary.at("height"));
    const auto offsetX = finiteNumber(dictionary.at("offsetX"));
    const auto offsetY = finiteNumber(dictionary.at("offsetY"));
    // Offsets may be zero or negative, since they are relative to the banner's place; sizes must
    // be above zero.
    if (!width || !height || !offsetX || !offsetY || *width <= 0 || *height <= 0) {
        return nullptr;
    }
    auto properties = make<ZADMRAIDResizeProperties>();
    properties->size_ = CGSizeMake(*width, *height);
    properties->offset_ = CGPointMake(*offsetX, *offsetY);
    // Unknown text becomes TopRight rather than failing the parse.
    properties->customClosePosition_ = closePositionForString(dictionary.at("customClosePosition"));
    properties->allowOffscreen_ = NSString::boolValue(dictionary.at("allowOffscreen"));
    return properties;
}

namespace {

// The pages' names of the close positions, in the positions' order.
constexpr const char* kClosePositionNames[] = {
    "top-right", "top-center", "top-left", "center", "bottom-right", "bottom-center", "bottom-left",
};

} // namespace

// The match is exact and case-sensitive: "center" is index 3, which equals Center, while "Center"
// falls back to TopRight.
long ZADMRAIDResizeProperties::closePositionForString(const std::string& text) {
    const auto found =
        std::find(std::begin(kClosePositionNames), std::end(kClosePositionNames), text);
    return found == std::end(kClosePositionNames)
               ? TopRight
               : std::distance(std::begin(kClosePositionNames), found);
}

namespace {

// Where the close region of each position sits across and down the content (0 the left or
// top edge, 0.5 the centre, 1 the right or bottom edge) and how its button keeps there.
struct ClosePlace {
    // A fraction of the free space across, the frame's width less the region's side, not of the
    // whole width.
    double across;
    double down;
    unsigned mask;
};
// A flexible margin on the side away from the corner keeps the button's distance to its own edges
// fixed. For top-right, the left and bottom margins stretch.
constexpr unsigned kLeft = UIViewAutoresizingFlexibleLeftMargin;
constexpr unsigned kRight = UIViewAutoresizingFlexibleRightMargin;
constexpr unsigned kTop = UIViewAutoresizingFlexibleTopMargin;
constexpr unsigned kBottom = UIViewAutoresizingFlexibleBottomMargin;
// Indexed by ClosePosition; reordering breaks the mapping from names and enum values.
constexpr ClosePlace kClosePlaces[] = {
    {1, 0, kLeft | kBottom},                     // top-right
    {0.5, 0, kLeft | kRight | kBottom},          // top-center
    {0, 0, kRight | kBottom},                    // top-left
    {0.5, 0.5, kLeft | kRight | kTop | kBottom}, // center
    {1, 1, kLeft | kTop},                        // bottom-right
    {0.5, 1, kLeft | kRight | kTop},             // bottom-center
    {0, 1, kRight | kTop},                       // bottom-left
};

const ClosePlace* closePlace(long position) {
    // Out-of-range positions get null, which callers turn into the top-left corner or no mask.
    return position >= 0 && position < static_cast<long>(std::size(kClosePlaces))
               ? &kClosePlaces[position]
               : nullptr;
}

} // namespace

CGRect ZADMRAIDResizeProperties::closeButtonRectForPositionContentFrame(long position,
                                                                        const CGRect& frame) {
    constexpr double side = kCloseRegionSide;
    const ClosePlace* place = closePlace(position);
    const double across = place ? place->across : 0;
    const double down = place ? place->down : 0;
    // Example: frame (10,20,300,250), top-right gives x 10+1*250=260, y 20, so (260,20,50,50);
    // center gives (135,120,50,50). A frame narrower than 50 gives a negative free space, so a
    // right-side region starts left of the frame.
    return CGRectMake(CGRectGetMinX(frame) + across * (frame.size.width - side),
                      CGRectGetMinY(frame) + down * (frame.size.height - side), side, side);
}

unsigned ZADMRAIDResizeProperties::autoresizingMaskForClosePosition(long position) {
    const ClosePlace* place = closePlace(position);
    return place ? place->mask : UIViewAutoresizingNone;
}

bool ZADMRAIDResizeProperties::isContentFrameValidForBoundsAllowOffscreenCloseButtonPosition(
    const CGRect& content, const CGRect& bounds, bool allowOffscreen, long position) {
    const CGRect wanted =
        allowOffscreen ? closeButtonRectForPositionContentFrame(position, content) : content;
    // The intersection equals the rectangle only when it lies wholly inside; touching an edge
    // still counts. With bounds width 320 and offscreen content at x 280, a top-left region
    // (280,0,50,50) fits, while a top-right region at x 330 does not.
    return CGRectEqualToRect(CGRectIntersection(wanted, bounds), wanted);
}

std::string ZADMRAIDResizeProperties::description() const {
    char text[160];
    // The position by the name the page gave, as the page reads the error it hears.
    const bool named = customClosePosition_ >= 0 &&
                       customClosePosition_ < static_cast<long>(std::size(kClosePositionNames));
    // Out-of-range positions print as "top-right", the same fallback closePositionForString uses.
    std::snprintf(text, sizeof text,
                  "{width: %g, height: %g, offsetX: %g, offsetY: %g, customClosePosition: %s, "
                  "allowOffscreen: %s}",
                  size_.width, size_.height, offset_.x, offset_.y,
                  named ? kClosePositionNames[customClosePosition_] : "top-right",
                  allowOffscreen_ ? "YES" : "NO");
    return text;
}
