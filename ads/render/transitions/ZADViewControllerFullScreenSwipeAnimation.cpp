/*
 * Builds the frames of the swipe transition and runs it. animateTransition adds the incoming view
 * (and, when dismissing, the outgoing one) to the container, takes start and end frames from one
 * of the four context builders, places the dragged view's snapshot if one was kept, and animates
 * both to their end frames. Presenting stores where the snapshot ended and where the new view
 * began. Dismissing reads those stored frames to play the motion in reverse, so it relies on the
 * presentation before it.
 */
#include "ads/render/transitions/ZADViewControllerFullScreenSwipeAnimation.h"

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIViewControllerContextTransitioning.h"

namespace {

CGRect withY(CGRect rect, CGFloat y) {
    rect.origin.y = y;
    return rect;
}

} // namespace

CGRect
ZADViewControllerFullScreenSwipeAnimation::draggableViewFrameIn(const UIView& container) const {
    // Converted from the dragged view's own bounds, so the frame is in the container's coordinates
    // wherever the ad sits in the view hierarchy.
    return draggableView_->convertRectToView(draggableView_->bounds(), &container);
}

ZADAnimationContext ZADViewControllerFullScreenSwipeAnimation::presentationContext(
    const UIViewControllerContextTransitioning& context, bool topToBottom) {
    ZADAnimationContext made;
    made.animatedViewController =
        context.viewControllerForKey(UITransitionContextToViewControllerKey);
    const auto& container = context.containerView();
    const CGRect C = container->bounds();
    bool pictured = false;
    if (draggableView_) {
        const CGRect D = draggableViewFrameIn(*container);
        made.draggableViewSnapshot = draggableView_->snapshotViewAfterScreenUpdates(false);
        made.draggableViewStartFrame = D;
        // The picture leaves the screen; the new view follows right behind it.
        made.draggableViewEndFrame = withY(D, topToBottom ? C.size.height : -D.size.height);
        // Kept for the dismissal, which starts the picture from here.
        draggableViewEndFrameAfterAnimation_ = made.draggableViewEndFrame;
        // Example: container 320x568, ad at y 100, height 50. Top to bottom, the picture ends at y
        // 568, below the screen, and the new view starts at 100 - 568 = -468, its bottom edge
        // against the picture's top. Bottom to top, the picture ends at -50 and the new view
        // starts at 150, just under it.
        made.animatedViewStartFrame =
            withY(C, topToBottom ? D.origin.y - C.size.height : D.origin.y + D.size.height);
        // A snapshot whose frames lost the dragged view's size is dropped, and the new view falls
        // back to the finger's start.
        pictured = !removeDraggableViewAnimationIfInvalidForAnimationContext(made);
    }
    // Read by the dismissal: without a picture on the way in, none comes back on the way out.
    draggableViewShownOnPresentation_ = pictured;
    // Example: container height 568, finger at y 300. Top to bottom, the view starts at -268, its
    // bottom edge under the finger; bottom to top, its top edge starts at 300.
    if (!pictured) {
        // The new view comes in from where the finger started.
        made.animatedViewStartFrame = withY(C, topToBottom ? startY_ - C.size.height : startY_);
    }
    made.animatedViewEndFrame = C;
    // Stored so the dismissal sends the view back exactly where it came in from.
    animatedViewFrameBeforeAnimation_ = made.animatedViewStartFrame;
    return made;
}

ZADAnimationContext ZADViewControllerFullScreenSwipeAnimation::
    animationContextForTopToBottomAnimationPresentationWithTransitionContext(
        const UIViewControllerContextTransitioning& context) {
    return presentationContext(context, true);
}

ZADAnimationContext ZADViewControllerFullScreenSwipeAnimation::
    animationContextForBottomToTopAnimationPresentationWithTransitionContext(
        const UIViewControllerContextTransitioning& context) {
    return presentationContext(context, false);
}

ZADAnimationContext ZADViewControllerFullScreenSwipeAnimation::
    animationContextForTopToBottomAnimationDismissalWithTransitionContext(
        const UIViewControllerContextTransitioning& context) {
    // Both dismissal directions share one builder, because the stored frames already carry the
    // direction chosen on presentation.
    return animationContextForRestoringAnimationToSavedState(context);
}

ZADAnimationContext ZADViewControllerFullScreenSwipeAnimation::
    animationContextForBottomToTopAnimationDismissalWithTransitionContext(
        const UIViewControllerContextTransitioning& context) {
    return animationContextForRestoringAnimationToSavedState(context);
}

ZADAnimationContext
ZADViewControllerFullScreenSwipeAnimation::animationContextForRestoringAnimationToSavedState(
    const UIViewControllerContextTransitioning& context) {
    ZADAnimationContext made;
    made.animatedViewController =
        context.viewControllerForKey(UITransitionContextFromViewControllerKey);
    if (draggableViewShownOnPresentation_ && draggableView_) {
        // The picture comes back from where it left to where the ad is now.
        made.draggableViewSnapshot = draggableView_->snapshotViewAfterScreenUpdates(false);
        made.draggableViewStartFrame = draggableViewEndFrameAfterAnimation_;
        made.draggableViewEndFrame = draggableViewFrameIn(*context.containerView());
    } else {
        // Clears the picture fields, and when the dragged view has a size also zeroes the stored
        // end frame; the result is not used.
        removeDraggableViewAnimationIfInvalidForAnimationContext(made);
    }
    if (made.animatedViewController) {
        // The reverse motion starts from the view's current frame, not from the full-screen frame.
        made.animatedViewStartFrame = made.animatedViewController->view()->frame();
    }
    made.animatedViewEndFrame = animatedViewFrameBeforeAnimation_;
    return made;
}

bool ZADViewControllerFullScreenSwipeAnimation::
    removeDraggableViewAnimationIfInvalidForAnimationContext(ZADAnimationContext& context) {
    // Only sizes are compared, not positions; a missing dragged view counts as size zero, so
    // zero-size frames then pass as valid.
    const CGSize size = draggableView_ ? draggableView_->bounds().size : CGSizeZero;
    if (size == context.draggableViewStartFrame.size &&
        size == context.draggableViewEndFrame.size) {
        return false;
    }
    context.draggableViewSnapshot.reset();
    context.draggableViewStartFrame = CGRectZero;
    context.draggableViewEndFrame = CGRectZero;
    draggableViewEndFrameAfterAnimation_ = CGRectZero;
    return true;
}

void ZADViewControllerFullScreenSwipeAnimation::animateTransition(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context) {
    const auto& container = context->containerView();
    auto to = context->viewForKey(UITransitionContextToViewKey);
    auto from = context->viewForKey(UITransitionContextFromViewKey);
    // The outgoing view is required only for a dismissal; any missing view ends the transition as
    // not completed.
    if (!container || !to || (!presenting_ && !from)) {
        context->completeTransition(false);
        return;
    }
    container->addSubview(to);
    // Added after the incoming view, so the outgoing one stays on top while it moves away.
    if (!presenting_) {
        container->addSubview(from);
    }
    const bool topToBottom = direction_ == kTopToBottom;
    ZADAnimationContext frames =
        presenting_
            ? (topToBottom
                   ? animationContextForTopToBottomAnimationPresentationWithTransitionContext(
                         *context)
                   : animationContextForBottomToTopAnimationPresentationWithTransitionContext(
                         *context))
            : (topToBottom
                   ? animationContextForTopToBottomAnimationDismissalWithTransitionContext(*context)
                   : animationContextForBottomToTopAnimationDismissalWithTransitionContext(
                         *context));
    if (frames.draggableViewSnapshot) {
        frames.draggableViewSnapshot->setFrame(frames.draggableViewStartFrame);
        container->addSubview(frames.draggableViewSnapshot);
    }
    auto animated = frames.animatedViewController ? frames.animatedViewController->view() : nullptr;
    if (animated) {
        animated->setFrame(frames.animatedViewStartFrame);
    }
    // The completion reports the transition done unless the context marks it cancelled, so an
    // undone interactive swipe ends as not completed.
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        transitionDuration_, 0, 0,
        [&] {
            if (frames.draggableViewSnapshot) {
                frames.draggableViewSnapshot->setFrame(frames.draggableViewEndFrame);
            }
            if (animated) {
                animated->setFrame(frames.animatedViewEndFrame);
            }
        },
        [context](bool) { context->completeTransition(!context->transitionWasCancelled()); });
}
