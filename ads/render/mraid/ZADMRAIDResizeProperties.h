// What a rich-media creative asks for when it resizes: a size, an offset from its banner's
// place (relative to the banner's superview), where its 50-point close region sits (one of
// seven places) and whether it may reach beyond the visible area. Plain value; main thread.
#pragma once

#include "ads/render/zmsg/ZADNotification.h"
#include "platform/base/NSObject.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>

class ZADMRAIDResizeProperties : public NSObject {
    NS_OBJECT(ZADMRAIDResizeProperties)
public:
    using Parameters = ZADNotification::Parameters;
    enum ClosePosition : long {
        TopRight = 0,
        TopCenter = 1,
        TopLeft = 2,
        Center = 3,
        BottomRight = 4,
        BottomCenter = 5,
        BottomLeft = 6,
    };
    static constexpr double kCloseRegionSide = 50;

    // Null unless all of "width", "height", "offsetX", "offsetY", "customClosePosition" and
    // "allowOffscreen" are present; also null for a size or offset that is not wholly a
    // finite number ("", "NaN", "Infinity") or a size that is not above zero (a page's
    // nonsense never reaches the geometry).
    static std::shared_ptr<ZADMRAIDResizeProperties>
    MRAIDResizePropertiesWithDictionary(const Parameters& dictionary);
    static std::shared_ptr<ZADMRAIDResizeProperties>
    initWithDictionary(const Parameters& dictionary) {
        return MRAIDResizePropertiesWithDictionary(dictionary);
    }

    // The place of a close position's text ("top-right" ... "bottom-left"); any other text
    // is top-right.
    static long closePositionForString(const std::string& text);
    // The 50 x 50 close region at the position inside `contentFrame`; a position outside
    // the seven sits at the frame's top-left corner.
    static CGRect closeButtonRectForPositionContentFrame(long position, const CGRect& contentFrame);
    // How a close button at the position keeps its place when its view changes size (0 for a
    // position outside the seven).
    static unsigned autoresizingMaskForClosePosition(long position);
    // Without offscreen: the content lies wholly inside the bounds. With it: the close
    // region at the position lies wholly inside them.
    static bool isContentFrameValidForBoundsAllowOffscreenCloseButtonPosition(const CGRect& content,
                                                                              const CGRect& bounds,
                                                                              bool allowOffscreen,
                                                                              long position);

    const CGSize& size() const { return size_; }
    const CGPoint& offset() const { return offset_; }
    long customClosePosition() const { return customClosePosition_; }
    bool allowOffscreen() const { return allowOffscreen_; }
    // The content frame the properties ask for, in the reference view's coordinates.
    CGRect frame() const { return CGRectMake(offset_.x, offset_.y, size_.width, size_.height); }
    std::string description() const override;

protected:
    ZADMRAIDResizeProperties() = default;

private:
    CGSize size_{};
    CGPoint offset_{};
    long customClosePosition_ = TopRight;
    bool allowOffscreen_ = false;
};
