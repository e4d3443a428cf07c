// What every overlay laid over the edited picture shares, the text tool's and the emoticon
// and sticker tools': its content (a picture, a text) in a 16-point margin, a delete button
// centred on the content's top-left corner and a round handle on its bottom-right corner,
// both keeping their size on screen while the content alone is scaled. One finger moves
// the overlay by its content; dragging the handle turns it about its centre and scales it
// by the handle's distance (never below the class's floor); a tap makes it active. Of each
// overlay class one overlay at a time is active and shows its controls and its border, in
// front of its siblings. Touches on the empty margin pass through to what lies beneath.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class PECircleView;
class PEImageToolBase;
class UIButton;
class UIGestureRecognizer;

class PEOverlayView : public UIView {
    NS_OBJECT(PEOverlayView)
public:
    // What all overlays of one class share: the active one, and where the handle drag
    // under way started (its distance from the overlay's centre and its angle).
    struct ClassState {
        std::shared_ptr<PEOverlayView> active;
        double referenceDistance = 1;
        double referenceAngle = 0;
    };

    // The margin around the content on each side, and the controls' side, in screen points.
    static constexpr double kMargin = 16;
    static constexpr double kControlSide = 2 * kMargin;

    std::shared_ptr<UIButton> deleteButton() const { return deleteButton_; }
    std::shared_ptr<PECircleView> circleView() const { return circleView_; }
    double scale() const { return scale_; }
    // The rotation, in radians.
    double arg() const { return arg_; }
    // Whether the controls show.
    bool active() const;

    // The content scaled by `scale` about the overlay's centre, the frame fitted to it and
    // the margin, the rotation kept; border and rounding stay 1 and 3 points on screen.
    void setScale(double scale);
    // Shows or hides the controls and the border (the selector is spelled so).
    void setAvtive(bool active);
    // Makes this overlay its class's active one.
    void activate();

    // Passes activity to the nearest overlay of the class in front (else behind), then
    // leaves its superview.
    void pushedDeleteBtn();
    virtual void viewDidTap(UIGestureRecognizer& recognizer);
    void viewDidPan(UIGestureRecognizer& recognizer);
    void circleViewDidPan(UIGestureRecognizer& recognizer);

    // The platform's hit test, but never the overlay itself: its margin is see-through.
    std::shared_ptr<UIView> hitTestWithEvent(const CGPoint& point, const UIEvent* event) override;

protected:
    PEOverlayView() = default;

    // Frames the overlay round `content` (the content's size plus the margins, the content
    // centred), puts the delete button (the tool's "btn_delete.png", or its
    // "deleteIconAssetsName" asset) and the handle on its corners, and attaches the
    // gestures; no rotation, scale 1.
    void buildWithContentTool(const std::shared_ptr<UIView>& content, const PEImageToolBase& tool);
    std::shared_ptr<UIView> contentView() const { return content_; }

    // The state of the overlay's own class.
    virtual ClassState& classState() const = 0;
    // The smallest scale a handle drag leaves.
    virtual double minimumScale() const = 0;
    // Makes `view` (or none) the active one of this overlay's class.
    virtual void makeActive(const std::shared_ptr<PEOverlayView>& view);
    // Makes `view` (or none) the active one of the class whose state is `state`; false
    // when it was already.
    static bool setActiveView(ClassState& state, const std::shared_ptr<PEOverlayView>& view);

private:
    void initGestures();

    std::shared_ptr<UIView> content_;
    std::shared_ptr<UIButton> deleteButton_;
    std::shared_ptr<PECircleView> circleView_;
    double scale_ = 1;
    double arg_ = 0;
    CGPoint initialPoint_ = CGPointZero;
    double initialArg_ = 0;
    double initialScale_ = 1;
};
