/*
 * Parses the MRAID resize properties that a page sends as strings and maps close-position names to
 * constants. It works out where a square close region of kCloseRegionSide sits in a content frame
 * and which margins let it keep that place as the frame resizes. It also checks whether the
 * content, or only its close region when offscreen is allowed, lies within given bounds.
 */
#include "ads/render/ZADMRAIDResizeProperties.h"

#include "platform/foundation/NSString.h"
#include "platform/uikit/UIView.h"

#include <cmath>
#include <cstdio>
#include <map>

std::shared_ptr<ZADMRAIDResizeProperties>
ZADMRAIDResizeProperties::MRAIDResizePropertiesWithDictionary(const Parameters& dictionary) {
    for (const char* key :
         {"width", "height", "offsetX", "offsetY", "customClosePosition", "allowOffscreen"}) {
        // All six keys must be present; one missing key rejects the whole set before anything is
        // parsed.
        if (!dictionary.contains(key)) {
            return nullptr;
        }
    }
    const auto number = [&dictionary](const char* key) {
        return NSString::doubleValue(dictionary.at(key));
    };
    auto properties = make<ZADMRAIDResizeProperties>();
    properties->size_ = CGSizeMake(number("width"), number("height"));
    properties->offset_ = CGPointMake(number("offsetX"), number("offsetY"));
    properties->customClosePosition_ = closePositionForString(dictionary.at("customClosePosition"));
    properties->allowOffscreen_ = NSString::boolValue(dictionary.at("allowOffscreen"));
    // A value that parsed to infinity or not-a-number rejects the set rather than reaching frame
    // arithmetic.
    for (const double value : {properties->size_.width, properties->size_.height,
                               properties->offset_.x, properties->offset_.y}) {
        if (!std::isfinite(value)) {
            return nullptr;
        }
    }
    // Negative sizes reject the set; offsets are not checked for sign, so they may be negative.
    if (properties->size_.width < 0 || properties->size_.height < 0) {
        return nullptr;
    }
    return properties;
}

long ZADMRAIDResizeProperties::closePositionForString(const std::string& text) {
    static const std::map<std::string, long> positions = {
        {"top-right", TopRight},       {"top-center", TopCenter},
        {"top-left", TopLeft},         {"center", Center},
        {"bottom-right", BottomRight}, {"bottom-center", BottomCenter},
        {"bottom-left", BottomLeft},
    };
    auto found = positions.find(text);
    // An unknown name falls back to top-right rather than failing.
    return found == positions.end() ? TopRight : found->second;
}

CGRect ZADMRAIDResizeProperties::closeButtonRectForPositionContentFrame(long position,
                                                                        const CGRect& frame) {
    // Example with side s and frame (0, 0, 320, 50): top-right is at x = 320 − s, y = 0, and
    // center is at x = 160 − s/2, y = 25 − s/2.
    constexpr double side = kCloseRegionSide;
    const double left = CGRectGetMinX(frame);
    const double centreX = CGRectGetMidX(frame) - side / 2;
    const double right = CGRectGetMaxX(frame) - side;
    const double top = CGRectGetMinY(frame);
    const double centreY = CGRectGetMidY(frame) - side / 2;
    const double bottom = CGRectGetMaxY(frame) - side;
    switch (position) {
    case TopRight:
        return CGRectMake(right, top, side, side);
    case TopCenter:
        return CGRectMake(centreX, top, side, side);
    case TopLeft:
        return CGRectMake(left, top, side, side);
    case Center:
        return CGRectMake(centreX, centreY, side, side);
    case BottomRight:
        return CGRectMake(right, bottom, side, side);
    case BottomCenter:
        return CGRectMake(centreX, bottom, side, side);
    case BottomLeft:
        return CGRectMake(left, bottom, side, side);
    // A position constant outside the seven known ones places the region at the top-left corner.
    default:
        return CGRectMake(left, top, side, side);
    }
}

unsigned ZADMRAIDResizeProperties::autoresizingMaskForClosePosition(long position) {
    constexpr unsigned left = UIViewAutoresizingFlexibleLeftMargin;
    constexpr unsigned right = UIViewAutoresizingFlexibleRightMargin;
    constexpr unsigned top = UIViewAutoresizingFlexibleTopMargin;
    constexpr unsigned bottom = UIViewAutoresizingFlexibleBottomMargin;
    // The margins away from the anchoring edges are made flexible, so the region keeps its corner,
    // edge centre or centre as the frame changes. For example, top-right flexes its left and
    // bottom margins.
    switch (position) {
    case TopRight:
        return left | bottom;
    case TopCenter:
        return left | right | bottom;
    case TopLeft:
        return right | bottom;
    case Center:
        return left | right | top | bottom;
    case BottomRight:
        return left | top;
    case BottomCenter:
        return left | right | top;
    case BottomLeft:
        return right | top;
    default:
        return UIViewAutoresizingNone;
    }
}

bool ZADMRAIDResizeProperties::isContentFrameValidForBoundsAllowOffscreenCloseButtonPosition(
    const CGRect& content, const CGRect& bounds, bool allowOffscreen, long position) {
    const CGRect wanted =
        allowOffscreen ? closeButtonRectForPositionContentFrame(position, content) : content;
    // The intersection equals the rectangle only when the rectangle lies wholly inside the bounds.
    // With allowOffscreen, only the close region must be inside; otherwise the whole content must
    // be.
    return CGRectEqualToRect(CGRectIntersection(wanted, bounds), wanted);
}

std::string ZADMRAIDResizeProperties::description() const {
    // A longer text is truncated by snprintf to fit the 160 bytes.
    char text[160];
    std::snprintf(text, sizeof text,
                  "{width: %g, height: %g, offsetX: %g, offsetY: %g, customClosePosition: %ld, "
                  "allowOffscreen: %s}",
                  size_.width, size_.height, offset_.x, offset_.y, customClosePosition_,
                  allowOffscreen_ ? "YES" : "NO");
    return text;
}
