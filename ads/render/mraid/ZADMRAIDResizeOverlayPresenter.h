// The presenter of a resized rich-media ad: the transparent overlay's window views (pivot
// and crop, turned with the interface), with the ad's view at the rectangle the creative
// asked for instead of filling the screen. The rectangle is relative to the banner's
// superview (the reference view); it must lie inside the visible area (the application
// frame), where a plain shift into the area is accepted, unless the creative allows it
// offscreen, when only its close region must be visible. After a turn of the interface
// the ad is placed again (and checked once more every 0.1 s while the turn settles); when
// it no longer fits, the creative hears why and the resized ad closes. Main thread.
#pragma once

#include "ads/render/overlays/ZADTransparentOverlayPresenter.h"

#include <memory>

class UIView;
class ZADMRAIDEventHandling;
class ZADMRAIDResizeProperties;

class ZADMRAIDResizeOverlayPresenter : public ZADTransparentOverlayPresenter {
    NS_OBJECT(ZADMRAIDResizeOverlayPresenter)
public:
    static constexpr double kRepositionDelay = 0.1;

    static std::shared_ptr<ZADMRAIDResizeOverlayPresenter>
    initWithReferenceView(const std::shared_ptr<UIView>& referenceView);

    // Whether the properties' rectangle, relative to `view`, fits the visible area as said
    // above (shifted when it must be).
    static bool resizePropertiesAreValidRelativeToView(const ZADMRAIDResizeProperties& properties,
                                                       const UIView& view);
    // `content` moved into `bounds` one axis at a time (the left and top edges win), its size
    // unchanged.
    static CGRect adjustedContentFrameInBounds(const CGRect& content, const CGRect& bounds);

    // Keeps valid properties; invalid ones are reported to the event handler and the old
    // ones stay.
    void setResizeProperties(const std::shared_ptr<ZADMRAIDResizeProperties>& properties);
    const std::shared_ptr<ZADMRAIDResizeProperties>& resizeProperties() const {
        return resizeProperties_;
    }
    // The ad's rectangle in the crop view.
    CGRect contentFrame() const;
    void repositionContentIfNeeded();
    // Needs valid stored properties (invalid ones are reported) and a screen.
    bool isReadyToPresent() const override;

    const std::shared_ptr<UIView>& referenceView() const { return referenceView_; }
    std::shared_ptr<ZADMRAIDEventHandling> MRAIDEventHandler() const {
        return MRAIDEventHandler_.lock();
    }
    void setMRAIDEventHandler(std::weak_ptr<ZADMRAIDEventHandling> handler) {
        MRAIDEventHandler_ = std::move(handler);
    }
    // Whether closing the resized ad returns the creative to "default" (not when it has
    // expanded from the resized state meanwhile).
    bool dismissToDefaultState() const { return dismissToDefaultState_; }
    void setDismissToDefaultState(bool dismiss) { dismissToDefaultState_ = dismiss; }

protected:
    ZADMRAIDResizeOverlayPresenter() = default;

    void composeTransparentInterstitialViewsForPresentation() override;
    void updateTransparentInterstitialOrientation() override;

private:
    void reportErrorAction(const std::string& message, const std::string& action) const;

    std::shared_ptr<UIView> referenceView_;
    std::shared_ptr<ZADMRAIDResizeProperties> resizeProperties_;
    std::weak_ptr<ZADMRAIDEventHandling> MRAIDEventHandler_;
    bool dismissToDefaultState_ = true;
};
