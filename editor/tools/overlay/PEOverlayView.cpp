/*
 * An overlay: content centred in a frame kControlSide larger, with a delete button on the
 * content's top-left corner and a circle handle on its bottom-right. Tapping or panning the
 * content activates the overlay, and panning moves it. Dragging the handle turns and scales it
 * about its centre. Delete activates the nearest sibling of the same class, then removes the
 * overlay. The active overlay lives in the ClassState that classState() returns, shared by every
 * overlay of one class. Rotation is kept in arg_ and scale in scale_, and setScale rebuilds the
 * frame from both.
 */
#include "editor/tools/overlay/PEOverlayView.h"

#include "editor/PEImageToolBase.h"
#include "editor/widgets/PECircleView.h"
#include "platform/foundation/EventLog.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>
#include <cmath>

void PEOverlayView::buildWithContentTool(const std::shared_ptr<UIView>& content,
                                         const PEImageToolBase& tool) {
    content_ = content;
    const CGSize size = content->frame().size;
    // Half of kControlSide on each side, so controls centred on the content's corners lie inside.
    // For example, 100x80 content gives a frame of 100+kControlSide by 80+kControlSide.
    setFrame(CGRectMake(0, 0, size.width + kControlSide, size.height + kControlSide));
    content->layer()->setBorderColor(UIColor::blackColor()->cgColor());
    content->layer()->setCornerRadius(3);
    content->setCenter(CGPointMake(bounds().size.width * 0.5, bounds().size.height * 0.5));
    addSubview(content);

    const CGRect shown = content->frame();
    deleteButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    deleteButton_->setImageForState(
        tool.imageForKeyDefaultImageName("deleteIconAssetsName", "btn_delete.png"),
        UIControlStateNormal);
    deleteButton_->setFrame(CGRectMake(0, 0, kControlSide, kControlSide));
    // Centred on the content's top-left corner.
    deleteButton_->setCenter(shown.origin);
    deleteButton_->addTargetActionForControlEvents(
        self<PEOverlayView>(), &PEOverlayView::pushedDeleteBtn, UIControlEventTouchUpInside);
    addSubview(deleteButton_);

    circleView_ = PECircleView::initWithFrame(CGRectMake(0, 0, kControlSide, kControlSide));
    circleView_->setCenter(CGPointMake(CGRectGetMaxX(shown), CGRectGetMaxY(shown)));
    // Resized with the content, it keeps to the bottom-right corner.
    circleView_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                     UIViewAutoresizingFlexibleTopMargin);
    circleView_->setRadius(0.7);
    circleView_->setColor(UIColor::whiteColor());
    circleView_->setBorderColor(UIColor::blackColor());
    circleView_->setBorderWidth(5);
    addSubview(circleView_);

    // setScale reapplies rotation arg_ at its end, so arg_ must be set first.
    arg_ = 0;
    setScale(1);
    initGestures();
}

void PEOverlayView::initGestures() {
    auto overlay = self<PEOverlayView>();
    // The recognizers sit on the content, which must take touches; a UIImageView ignores them by
    // default.
    content_->setUserInteractionEnabled(true);
    content_->addGestureRecognizer(UITapGestureRecognizer::initWithTargetAction(
        overlay, weakAction(overlay, &PEOverlayView::viewDidTap)));
    content_->addGestureRecognizer(UIPanGestureRecognizer::initWithTargetAction(
        overlay, weakAction(overlay, &PEOverlayView::viewDidPan)));
    circleView_->addGestureRecognizer(UIPanGestureRecognizer::initWithTargetAction(
        overlay, weakAction(overlay, &PEOverlayView::circleViewDidPan)));
}

std::shared_ptr<UIView> PEOverlayView::hitTestWithEvent(const CGPoint& point,
                                                        const UIEvent* event) {
    // A hit on the overlay's own margin returns null, so only the content and controls catch
    // touches, and the margin passes touches to the views beneath.
    auto view = UIView::hitTestWithEvent(point, event);
    return view.get() == this ? nullptr : view;
}

// Activation

bool PEOverlayView::setActiveView(ClassState& state, const std::shared_ptr<PEOverlayView>& view) {
    // Setting the active view again changes nothing and returns false; a null view just
    // deactivates the current one.
    if (view == state.active) {
        return false;
    }
    if (state.active) {
        state.active->setAvtive(false);
    }
    state.active = view;
    if (view) {
        view->setAvtive(true);
        if (auto parent = view->superview()) {
            // The active overlay is brought to the front, so it is drawn above the others and gets
            // their overlapping touches.
            parent->bringSubviewToFront(view);
        }
    }
    return true;
}

void PEOverlayView::makeActive(const std::shared_ptr<PEOverlayView>& view) {
    setActiveView(classState(), view);
}

void PEOverlayView::activate() {
    makeActive(self<PEOverlayView>());
}

bool PEOverlayView::active() const {
    // Read from the delete button's visibility, which only setAvtive changes here, rather than
    // from a stored flag.
    return !deleteButton_->isHidden();
}

void PEOverlayView::setAvtive(bool active) {
    deleteButton_->setHidden(!active);
    circleView_->setHidden(!active);
    content_->layer()->setBorderWidth(active ? 1 / scale_ : 0);
}

// Geometry

void PEOverlayView::setScale(double scale) {
    scale_ = scale;
    // UIKit's frame is undefined under a non-identity transform, so the rotation is removed before
    // the frame is set and reapplied afterwards.
    setTransform(CGAffineTransformIdentity);
    content_->setTransform(CGAffineTransformMakeScale(scale, scale));
    // The content's frame under its scale transform is its scaled size. For example, 100x80
    // content at scale 2 is 200x160, and the overlay becomes 200+kControlSide by 160+kControlSide
    // around the same centre.
    const CGSize scaled = content_->frame().size;
    const CGPoint centre = center();
    const CGSize size = CGSizeMake(scaled.width + kControlSide, scaled.height + kControlSide);
    setFrame(
        CGRectMake(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height));
    content_->setCenter(CGPointMake(size.width / 2, size.height / 2));
    setTransform(CGAffineTransformMakeRotation(arg_));
    // The frame line stays a point wide and three points round on screen.
    if (active()) {
        content_->layer()->setBorderWidth(1 / scale);
    }
    content_->layer()->setCornerRadius(3 / scale);
}

// Gestures

void PEOverlayView::viewDidTap(UIGestureRecognizer&) {
    activate();
}

void PEOverlayView::viewDidPan(UIGestureRecognizer& recognizer) {
    activate();
    const CGPoint t =
        static_cast<UIPanGestureRecognizer&>(recognizer).translationInView(superview().get());
    if (recognizer.state() == UIGestureRecognizerState::Began) {
        // initialPoint_ is shared with the handle drag, and each gesture resets it on Began.
        initialPoint_ = center();
    }
    setCenter(CGPointMake(initialPoint_.x + t.x, initialPoint_.y + t.y));
    if (recognizer.state() == UIGestureRecognizerState::Ended) {
        // Where the finger left it, in the window's points, as a scenario's drag names them.
        const CGPoint shown =
            superview() ? superview()->convertPointToView(center(), nullptr) : center();
        EventLog::record("overlay", className() + " moved to " +
                                        std::to_string(std::lround(shown.x)) + "," +
                                        std::to_string(std::lround(shown.y)));
    }
}

void PEOverlayView::circleViewDidPan(UIGestureRecognizer& recognizer) {
    auto parent = superview();
    const CGPoint t =
        static_cast<UIPanGestureRecognizer&>(recognizer).translationInView(parent.get());
    const CGPoint c = center();
    ClassState& state = classState();
    if (recognizer.state() == UIGestureRecognizerState::Began) {
        // The handle's centre in the parent's coordinates; its distance and angle from the
        // overlay's centre are the reference for this drag.
        initialPoint_ = convertPointToView(circleView_->center(), parent.get());
        const double dx = initialPoint_.x - c.x, dy = initialPoint_.y - c.y;
        state.referenceDistance = std::hypot(dx, dy);
        state.referenceAngle = std::atan2(dy, dx);
        initialArg_ = arg_;
        initialScale_ = scale_;
    }
    const double qx = initialPoint_.x + t.x - c.x, qy = initialPoint_.y + t.y - c.y;
    // For example, a handle starting at offset (50, 50) (45 degrees, distance about 70.7) and
    // dragged to offset (0, 100) (90 degrees, distance 100) turns the overlay by a further 45
    // degrees and scales it by 100 / 70.7, about 1.41.
    arg_ = initialArg_ + std::atan2(qy, qx) - state.referenceAngle;
    // A handle on the centre (content of no size) measures no distance: the scale stays.
    const double grown = state.referenceDistance > 0
                             ? initialScale_ * std::hypot(qx, qy) / state.referenceDistance
                             : initialScale_;
    // Shrinking stops at minimumScale, which is 0.2 for image overlays.
    setScale(std::max(grown, minimumScale()));
}

void PEOverlayView::pushedDeleteBtn() {
    // Holds the view alive through removeFromSuperview until this call ends.
    const auto keepAlive = self<PEOverlayView>();
    auto parent = superview();
    if (!parent) {
        return;
    }
    // The subviews are copied before removal; later entries are drawn above earlier ones.
    const auto siblings = parent->subviews();
    const auto me = std::find(siblings.begin(), siblings.end(), keepAlive);
    const auto sameClass = [this](const std::shared_ptr<UIView>& view) {
        return view.get() != this && view->className() == className();
    };
    std::shared_ptr<UIView> next;
    // Looks first for the next overlay of the same class above this one, then below it. Overlays
    // of other classes are skipped.
    if (auto front = std::find_if(me, siblings.end(), sameClass); front != siblings.end()) {
        next = *front;
    } else if (auto back = std::find_if(std::make_reverse_iterator(me), siblings.rend(), sameClass);
               back != siblings.rend()) {
        next = *back;
    }
    // With no sibling, next is null and no overlay stays active. Activation runs before removal,
    // so this view is deactivated first.
    makeActive(std::static_pointer_cast<PEOverlayView>(next));
    removeFromSuperview();
}
