/*
 * Implements the base view, storing position as bounds, centre and an affine transform and
 * deriving the frame from them. Views form a tree in which each owns its subviews and holds its
 * superview weakly. Moves send will and did hooks, and window changes to the whole subtree, in a
 * fixed order around the list change. Coordinate conversion chains each level's transform to a
 * common ancestor, and hit testing walks subviews front to back. Layout waits behind flags that
 * layoutIfNeeded consumes.
 */
#include "platform/uikit/UIView.h"

#include "platform/uikit/UIKeyboard.h"

#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIViewAnimation.h"

#include "platform/base/Check.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Shares `delta` (the change of the superview's extent along one axis) among the flexible
// parts of a subview's span: leading margin, length and trailing margin, in proportion to
// their current sizes, or equally when those sizes add up to nothing.
void resizeSpan(CGFloat& origin, CGFloat& length, CGFloat oldExtent, CGFloat newExtent,
                bool flexibleLead, bool flexibleLength, bool flexibleTrail) {
    // Example: extent 100 to 150 (delta 50), origin 10, length 60, so the trail is 30. With lead
    // and length flexible the total is 70, so the lead gains 50·10/70 ≈ 7.14 and the length
    // 50·60/70 ≈ 42.86. That leaves origin 17.14, length 102.86 and the trailing margin still 30.
    const CGFloat delta = newExtent - oldExtent;
    const int flexibleParts = int(flexibleLead) + int(flexibleLength) + int(flexibleTrail);
    if (delta == 0 || flexibleParts == 0) {
        return;
    }
    const CGFloat lead = origin;
    const CGFloat trail = oldExtent - (origin + length);
    const CGFloat total =
        (flexibleLead ? lead : 0) + (flexibleLength ? length : 0) + (flexibleTrail ? trail : 0);
    const auto share = [&](bool flexible, CGFloat part) -> CGFloat {
        if (!flexible) {
            return 0;
        }
        // With nothing to weigh by, each flexible part takes delta divided by their count.
        return total == 0 ? delta / flexibleParts : delta * part / total;
    };
    const CGFloat leadShare = share(flexibleLead, lead);
    const CGFloat lengthShare = share(flexibleLength, length);
    // The trailing share needs no step of its own: the trailing margin is whatever origin plus
    // length leave of the new extent.
    origin += leadShare;
    length += lengthShare;
}

} // namespace

UIView::~UIView() {
    // Its tree, layers and pictures, and a subclass's web page or player, are the main
    // thread's: taken apart on another thread, they would be torn down under the main
    // thread's feet, and fail far from the release that did it.
    CHECK_ON_MAIN_THREAD();
}

std::shared_ptr<UIView> UIView::initWithFrame(const CGRect& frame) {
    auto view = make<UIView>();
    view->setFrame(frame);
    return view;
}

// Geometry

CGRect UIView::frame() const {
    // Transform the bounds rectangle about its centre, then place it at `center`; done in
    // that order so that an identity transform gives the exact centre-minus-half-size.
    const CGRect centred = CGRectMake(-bounds_.size.width / 2, -bounds_.size.height / 2,
                                      bounds_.size.width, bounds_.size.height);
    // Example: bounds 100×50, centre (60,40) and the identity transform give the frame
    // (10,15,100,50).
    return CGRectOffset(CGRectApplyAffineTransform(centred, transform_), center_.x, center_.y);
}

std::shared_ptr<UIView> UIView::snapshotViewAfterScreenUpdates(bool) const {
    auto snapshot = UIImageView::initWithImage(ViewRenderer::snapshotView(*this));
    snapshot->setFrame(CGRectMake(0, 0, bounds_.size.width, bounds_.size.height));
    return snapshot;
}

void UIView::setFrame(const CGRect& frame) {
    DCHECK_ON_MAIN_THREAD();
    UIViewAnimation::noteChange(*this, "frame");
    // Standardising turns a negative width or height into a positive one with the origin moved,
    // before the centre and size are taken.
    const CGRect standard = CGRectStandardize(frame);
    center_ = CGPointMake(CGRectGetMidX(standard), CGRectGetMidY(standard));
    CGSize size = standard.size;
    const CGAffineTransform& t = transform_;
    // Only for a pure scale is the bounds size recovered by dividing out the scale: frame width
    // 200 under a = 2 gives bounds width 100. With rotation or skew, the frame size is used as the
    // bounds size unchanged.
    if (t.b == 0 && t.c == 0 && t.a != 0 && t.d != 0) {
        size = CGSizeMake(size.width / std::abs(t.a), size.height / std::abs(t.d));
    }
    // The bounds origin, which shifts the content, is kept.
    setBounds(CGRect{bounds_.origin, size});
}

void UIView::setBounds(const CGRect& bounds) {
    DCHECK_ON_MAIN_THREAD();
    UIViewAnimation::noteChange(*this, "bounds");
    const CGSize oldSize = bounds_.size;
    bounds_ = bounds;
    // The new bounds are stored even when only the origin moved, but then neither subviews nor
    // layout are touched.
    if (oldSize == bounds_.size) {
        return;
    }
    if (autoresizesSubviews_) {
        resizeSubviews(oldSize);
    }
    setNeedsLayout();
}

void UIView::resizeSubviews(const CGSize& oldSize) {
    // Iterates a copy, so a change to the list during a subview's resize cannot invalidate the
    // loop.
    for (const auto& subview : std::vector(subviews_)) {
        const unsigned mask = subview->autoresizingMask_;
        if (mask == UIViewAutoresizingNone) {
            continue;
        }
        // The mask works on the subview's frame, so a transformed subview is resized by its
        // transformed extent.
        CGRect frame = subview->frame();
        resizeSpan(frame.origin.x, frame.size.width, oldSize.width, bounds_.size.width,
                   mask & UIViewAutoresizingFlexibleLeftMargin,
                   mask & UIViewAutoresizingFlexibleWidth,
                   mask & UIViewAutoresizingFlexibleRightMargin);
        resizeSpan(frame.origin.y, frame.size.height, oldSize.height, bounds_.size.height,
                   mask & UIViewAutoresizingFlexibleTopMargin,
                   mask & UIViewAutoresizingFlexibleHeight,
                   mask & UIViewAutoresizingFlexibleBottomMargin);
        subview->setFrame(frame);
    }
}

void UIView::setAlpha(double alpha) {
    DCHECK_ON_MAIN_THREAD();
    UIViewAnimation::noteChange(*this, "alpha");
    alpha_ = std::clamp(alpha, 0.0, 1.0);
}

void UIView::setCenter(const CGPoint& center) {
    DCHECK_ON_MAIN_THREAD();
    UIViewAnimation::noteChange(*this, "center");
    center_ = center;
}

void UIView::setTransform(const CGAffineTransform& transform) {
    // With a layer the change goes through it, so the layer's transform and transform_ stay equal;
    // without one it is stored directly.
    if (layer_) {
        // The layer tells the view (layerTransformDidChange).
        layer_->setTransform(CATransform3DMakeAffineTransform(transform));
        return;
    }
    layerTransformDidChange(CATransform3DMakeAffineTransform(transform));
}

void UIView::layerTransformDidChange(const CATransform3D& transform) {
    DCHECK_ON_MAIN_THREAD();
    UIViewAnimation::noteChange(*this, "transform");
    // Only the affine part of the 3D transform is kept.
    transform_ = CATransform3DGetAffineTransform(transform);
}

void UIView::setBackgroundColor(std::shared_ptr<UIColor> color) {
    DCHECK_ON_MAIN_THREAD();
    UIViewAnimation::noteChange(*this, "backgroundColor");
    backgroundColor_ = std::move(color);
}

std::shared_ptr<CALayer> UIView::layer() const {
    // Made on first request with the current transform. Its observer holds the view weakly, so the
    // layer does not keep the view alive and calls stop once the view is gone.
    if (!layer_) {
        layer_ = CALayer::layer();
        layer_->setTransform(CATransform3DMakeAffineTransform(transform_));
        layer_->setTransformObserver(
            [weakView = std::weak_ptr<UIView>(sharedSelf())](const CATransform3D& t) {
                if (auto view = weakView.lock()) {
                    view->layerTransformDidChange(t);
                }
            });
    }
    return layer_;
}

// The tree

std::shared_ptr<UIView> UIView::sharedSelf() const {
    // Null when the view is not owned by a shared_ptr, for example during construction or
    // destruction.
    return std::const_pointer_cast<UIView>(
        std::static_pointer_cast<const UIView>(weak_from_this().lock()));
}

std::shared_ptr<UIWindow> UIView::window() const {
    std::shared_ptr<UIView> root;
    for (auto parent = superview(); parent; parent = parent->superview()) {
        root = parent;
    }
    // A view without a superview is in no window; UIWindow answers for itself.
    return root ? root->window() : nullptr;
}

// Matches by address; -1 means not a subview.
long UIView::indexOfSubview(const UIView* view) const {
    for (size_t i = 0; i < subviews_.size(); ++i) {
        if (subviews_[i].get() == view) {
            return long(i);
        }
    }
    return -1;
}

// Only unlinks, sending no hooks; the callers send them around it.
void UIView::detachFromSuperview() {
    if (const auto parent = superview_.lock()) {
        std::erase_if(parent->subviews_, [this](const auto& view) { return view.get() == this; });
    }
    superview_.reset();
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    insertSubviewAtIndex(view, long(subviews_.size()));
}

void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, long index) {
    DCHECK_ON_MAIN_THREAD();
    // Copies: `view` may refer into a list that changes below, and hooks may drop the last
    // other owner of either view.
    const std::shared_ptr<UIView> child = view;
    const std::shared_ptr<UIView> keepAlive = sharedSelf();
    // isDescendantOfView is also true for the view itself, so adding a view to itself or to one of
    // its descendants is ignored and no cycle forms.
    if (!child || isDescendantOfView(child.get())) {
        return;
    }
    // Out-of-range indexes are clamped: with three subviews, -3 inserts first and 99 last.
    const auto clampedIndex = [this](long wanted) {
        return subviews_.begin() + std::clamp(wanted, 0L, long(subviews_.size()));
    };
    // Reordering within the same superview changes only the order and sends no hooks; the index
    // counts after the view has left its old place.
    if (child->superview().get() == this) {
        child->detachFromSuperview();
        subviews_.insert(clampedIndex(index), child);
        child->superview_ = keepAlive;
        return;
    }

    // Windows are compared before anything moves. The order is the old superview's
    // willRemoveSubview, willMoveToSuperview, the window will-hooks, the list change, the window
    // did-hooks, didMoveToSuperview and then didAddSubview.
    const auto oldWindow = child->window();
    const auto newWindow = window();
    const bool windowChanges = oldWindow != newWindow;
    if (const auto oldParent = child->superview()) {
        oldParent->willRemoveSubview(child.get());
    }
    child->willMoveToSuperview(this);
    if (windowChanges) {
        child->notifyWindowChange(newWindow.get(), true);
    }
    child->detachFromSuperview();
    subviews_.insert(clampedIndex(index), child);
    child->superview_ = keepAlive;
    if (windowChanges) {
        child->notifyWindowChange(newWindow.get(), false);
    }
    child->didMoveToSuperview();
    didAddSubview(child.get());
}

void UIView::insertSubviewNextTo(const std::shared_ptr<UIView>& view,
                                 const std::shared_ptr<UIView>& sibling, long offset) {
    if (!view || view == sibling) {
        return;
    }
    // Example: with [A,B,C], putting A above C finds C at 2 and A at 0 before it, so the index
    // becomes 1 and offset 1 gives 2: [B,C,A]. Below C gives 1: [B,A,C].
    long index = indexOfSubview(sibling.get());
    // A sibling that is not a subview puts the view on top.
    if (index < 0) {
        addSubview(view);
        return;
    }
    // The index the sibling will have once the view has left its old place.
    const long current = indexOfSubview(view.get());
    if (current >= 0 && current < index) {
        --index;
    }
    insertSubviewAtIndex(view, index + offset);
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view,
                                       const std::shared_ptr<UIView>& sibling) {
    insertSubviewNextTo(view, sibling, 1);
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view,
                                       const std::shared_ptr<UIView>& sibling) {
    insertSubviewNextTo(view, sibling, 0);
}

void UIView::removeFromSuperview() {
    DCHECK_ON_MAIN_THREAD();
    const auto parent = superview();
    if (!parent) {
        return;
    }
    // The superview may hold the last reference, so the view keeps itself alive through the hooks.
    // They run in the same order as on insertion, with no didAddSubview counterpart.
    const std::shared_ptr<UIView> keepAlive = sharedSelf();
    const auto oldWindow = window();
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    if (oldWindow) {
        notifyWindowChange(nullptr, true);
    }
    detachFromSuperview();
    if (oldWindow) {
        notifyWindowChange(nullptr, false);
    }
    didMoveToSuperview();
}

void UIView::notifyWindowChange(UIWindow* newWindow, bool before) {
    // This view's hook runs first, then each subview's on a copy of the list, so every parent
    // hears before its children.
    if (before) {
        // A view leaving the screen cannot go on taking the keyboard's keys.
        if (!newWindow && isFirstResponder()) {
            resignFirstResponder();
        }
        willMoveToWindow(newWindow);
    } else {
        didMoveToWindow();
        // After the move, a view with a controller tells it whether the view is now in a window.
        if (auto controller = std::dynamic_pointer_cast<UIViewController>(viewController_.lock())) {
            controller->rootViewDidMoveToWindow(newWindow != nullptr);
        }
    }
    for (const auto& subview : std::vector(subviews_)) {
        subview->notifyWindowChange(newWindow, before);
    }
}

bool UIView::endEditing(bool force) {
    // Returns true when the keyboard's first responder is not in this subtree. With force the
    // keyboard resigns it; otherwise the responder may refuse.
    const auto responder = std::dynamic_pointer_cast<UIView>(UIKeyboard::shared().firstResponder());
    if (!responder || !responder->isDescendantOfView(this)) {
        return true;
    }
    return force ? UIKeyboard::shared().forceResign(*responder) : responder->resignFirstResponder();
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    DCHECK_ON_MAIN_THREAD();
    // Takes the same-superview path of insertSubviewAtIndex; the size-based index is clamped after
    // the view leaves, so it lands last.
    if (view && indexOfSubview(view.get()) >= 0) {
        insertSubviewAtIndex(view, long(subviews_.size()));
    }
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    DCHECK_ON_MAIN_THREAD();
    if (view && indexOfSubview(view.get()) >= 0) {
        insertSubviewAtIndex(view, 0);
    }
}

void UIView::exchangeSubviewAtIndexWithSubviewAtIndex(long index1, long index2) {
    const long count = long(subviews_.size());
    if (index1 < 0 || index2 < 0 || index1 >= count || index2 >= count) {
        return;
    }
    // Swaps in place with no hooks; out-of-range indexes do nothing.
    std::swap(subviews_[size_t(index1)], subviews_[size_t(index2)]);
}

bool UIView::isDescendantOfView(const UIView* view) const {
    if (!view) {
        return false;
    }
    // holder keeps each superview alive while current points at it.
    std::shared_ptr<UIView> holder;
    for (const UIView* current = this; current; current = holder.get()) {
        if (current == view) {
            return true;
        }
        holder = current->superview();
    }
    return false;
}

// Depth-first, this view before its subviews, in list order; the first match wins.
std::shared_ptr<UIView> UIView::viewWithTag(long tag) {
    if (tag_ == tag) {
        return sharedSelf();
    }
    for (const auto& subview : subviews_) {
        if (auto found = subview->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

// Coordinate conversion

CGAffineTransform UIView::transformToSuperview() const {
    // Into the view's own centred space, through its transform, then out at its centre.
    const CGPoint boundsCentre{bounds_.origin.x + bounds_.size.width / 2,
                               bounds_.origin.y + bounds_.size.height / 2};
    // Example: bounds (0,20,100,50), centre (60,40) and the identity map the content point (0,20)
    // to (10,15).
    return CGAffineTransformConcat(
        CGAffineTransformConcat(CGAffineTransformMakeTranslation(-boundsCentre.x, -boundsCentre.y),
                                transform_),
        CGAffineTransformMakeTranslation(center_.x, center_.y));
}

CGAffineTransform UIView::transformToAncestor(const UIView* ancestor) const {
    CGAffineTransform result = CGAffineTransformIdentity;
    std::shared_ptr<UIView> holder;
    // Composes child-first up the chain, stopping at ancestor or, when ancestor is null or not
    // above, at the root.
    for (const UIView* current = this; current != ancestor; current = holder.get()) {
        holder = current->superview();
        if (!holder) {
            break;
        }
        result = CGAffineTransformConcat(result, current->transformToSuperview());
    }
    return result;
}

CGAffineTransform UIView::transformToView(const UIView* view) const {
    // Meet at the nearest common ancestor, so that nearby views convert without the error
    // of a trip through the root; views of different trees meet at window coordinates.
    const UIView* common = nullptr;
    std::shared_ptr<UIView> holder;
    // common stays null when view is null or the views share no ancestor, and both then convert to
    // their own roots.
    for (const UIView* current = this; view && current; current = holder.get()) {
        if (view->isDescendantOfView(current)) {
            common = current;
            break;
        }
        holder = current->superview();
    }
    const CGAffineTransform up = transformToAncestor(common);
    if (!view) {
        return up;
    }
    // Up to the meeting point, then down through the inverse of the target's own path.
    return CGAffineTransformConcat(up, CGAffineTransformInvert(view->transformToAncestor(common)));
}

CGPoint UIView::convertPointToView(const CGPoint& point, const UIView* view) const {
    return CGPointApplyAffineTransform(point, transformToView(view));
}

CGPoint UIView::convertPointFromView(const CGPoint& point, const UIView* view) const {
    // A null view means the root's coordinates: the inverse of this view's path up to its root.
    const CGAffineTransform t =
        view ? view->transformToView(this) : CGAffineTransformInvert(transformToView(nullptr));
    return CGPointApplyAffineTransform(point, t);
}

CGRect UIView::convertRectToView(const CGRect& rect, const UIView* view) const {
    return CGRectApplyAffineTransform(rect, transformToView(view));
}

CGRect UIView::convertRectFromView(const CGRect& rect, const UIView* view) const {
    const CGAffineTransform t =
        view ? view->transformToView(this) : CGAffineTransformInvert(transformToView(nullptr));
    return CGRectApplyAffineTransform(rect, t);
}

// Hit testing

bool UIView::pointInsideWithEvent(const CGPoint& point, const UIEvent* event) const {
    return CGRectContainsPoint(bounds_, point);
}

std::shared_ptr<UIView> UIView::hitTestWithEvent(const CGPoint& point, const UIEvent* event) {
    // Hidden, non-interactive and nearly transparent views take no hits, nor does a point outside
    // the bounds, so subviews beyond their superview's bounds cannot be hit.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 ||
        !pointInsideWithEvent(point, event)) {
        return nullptr;
    }
    const auto subviews = subviews_;
    // Later subviews are in front, so they are tried first, each in its own coordinates; the list
    // is copied in case a hit test changes it.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        const CGPoint local = (*it)->convertPointFromView(point, this);
        if (auto hit = (*it)->hitTestWithEvent(local, event)) {
            return hit;
        }
    }
    return sharedSelf();
}

// Gesture recognisers

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    DCHECK_ON_MAIN_THREAD();
    if (!recognizer) {
        return;
    }
    // Copied so the recogniser outlives removal from its previous view. One already on this view
    // is removed and appended again, so it is never listed twice.
    const auto keepAlive = recognizer;
    if (const auto previous = recognizer->view()) {
        previous->removeGestureRecognizer(recognizer);
    }
    gestureRecognizers_.push_back(recognizer);
    recognizer->setView(sharedSelf());
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    DCHECK_ON_MAIN_THREAD();
    const auto found =
        std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
    if (found == gestureRecognizers_.end()) {
        return;
    }
    // keepAlive lets setView run after the list has dropped its reference.
    const auto keepAlive = recognizer;
    gestureRecognizers_.erase(found);
    recognizer->setView(nullptr);
}

// Layout

void UIView::setHidden(bool hidden) {
    DCHECK_ON_MAIN_THREAD();
    hidden_ = hidden;
}

void UIView::setNeedsDisplay() {
    DCHECK_ON_MAIN_THREAD();
    needsDisplay_ = true;
}

void UIView::setNeedsLayout() {
    DCHECK_ON_MAIN_THREAD();
    needsLayout_ = true;
}

void UIView::addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
    DCHECK_ON_MAIN_THREAD();
    if (constraint) {
        // The constraint points back weakly, so it does not keep the view alive.
        constraint->holder_ = weakSelf<UIView>();
        constraints_.push_back(constraint);
        setNeedsLayout();
    }
}

void UIView::removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
    DCHECK_ON_MAIN_THREAD();
    if (std::erase(constraints_, constraint) > 0) {
        constraint->holder_.reset();
        setNeedsLayout();
    }
}

void UIView::layoutIfNeeded() {
    DCHECK_ON_MAIN_THREAD();
    if (needsLayout_) {
        // The flag is cleared first, so a setNeedsLayout inside layoutSubviews stays set for the
        // next pass instead of being lost.
        needsLayout_ = false;
        NSLayoutConstraint::applyConstraints(std::vector(constraints_));
        layoutSubviews();
    }
    // Subviews are laid out after their superview, on a copy of the list, since layoutSubviews may
    // replace them.
    for (const auto& subview : std::vector(subviews_)) {
        subview->layoutIfNeeded();
    }
}

void UIView::sizeToFit() {
    // The frame's top-left corner stays where it is, as callers placing a label expect.
    CGRect frame = this->frame();
    frame.size = sizeThatFits(bounds_.size);
    setFrame(frame);
}

// Responder chain and description

std::shared_ptr<UIResponder> UIView::nextResponder() const {
    // A controller comes before the superview in the responder chain.
    if (auto controller = viewController_.lock()) {
        return controller;
    }
    return superview();
}

std::string UIView::description() const {
    const CGRect f = frame();
    char buffer[160];
    // %g keeps the numbers short, as in "<UIView; frame = (10 15; 100 50); tag = 3>".
    std::snprintf(buffer, sizeof buffer, "; frame = (%g %g; %g %g)", f.origin.x, f.origin.y,
                  f.size.width, f.size.height);
    std::string text = "<" + className() + buffer;
    if (hidden_) {
        text += "; hidden = YES";
    }
    if (alpha_ != 1) {
        std::snprintf(buffer, sizeof buffer, "; alpha = %g", alpha_);
        text += buffer;
    }
    if (tag_ != 0) {
        std::snprintf(buffer, sizeof buffer, "; tag = %ld", tag_);
        text += buffer;
    }
    return text + ">";
}
