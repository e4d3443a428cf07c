// The animation of a swipe to a full-screen view controller: presenting, a picture of the
// ad (the dragged view) leaves the screen in the swipe's direction while the new
// controller's view slides in right behind it (or, without a usable picture, from where
// the finger started); dismissing plays the presentation backwards from the frames it
// stored. Pure geometry in the transition's container, so each direction's frames can be
// checked alone (the four context builders). Main thread.
#pragma once

#include "ads/render/transitions/ZADAnimationContext.h"
#include "platform/base/NSObject.h"
#include "platform/uikit/UIViewControllerAnimatedTransitioning.h"

#include <cstdint>
#include <memory>

class UIView;

class ZADViewControllerFullScreenSwipeAnimation : public NSObject,
                                                  public UIViewControllerAnimatedTransitioning {
    NS_OBJECT(ZADViewControllerFullScreenSwipeAnimation)
public:
    static constexpr int64_t kTopToBottom = 1;
    static constexpr int64_t kBottomToTop = 2;

    static std::shared_ptr<ZADViewControllerFullScreenSwipeAnimation> init() {
        return make<ZADViewControllerFullScreenSwipeAnimation>();
    }

    // Set before each run.
    void willAnimatePresentation() { presenting_ = true; }
    void willAnimateDismissal() { presenting_ = false; }

    double transitionDuration(
        const std::shared_ptr<UIViewControllerContextTransitioning>& context) override {
        return transitionDuration_;
    }
    void animateTransition(
        const std::shared_ptr<UIViewControllerContextTransitioning>& context) override;

    ZADAnimationContext animationContextForTopToBottomAnimationPresentationWithTransitionContext(
        const UIViewControllerContextTransitioning& context);
    ZADAnimationContext animationContextForBottomToTopAnimationPresentationWithTransitionContext(
        const UIViewControllerContextTransitioning& context);
    ZADAnimationContext animationContextForTopToBottomAnimationDismissalWithTransitionContext(
        const UIViewControllerContextTransitioning& context);
    ZADAnimationContext animationContextForBottomToTopAnimationDismissalWithTransitionContext(
        const UIViewControllerContextTransitioning& context);
    // A picture whose frames do not keep the dragged view's size cannot stand for it: the
    // picture is dropped and its frames zeroed. Whether it was (YES: invalid).
    bool removeDraggableViewAnimationIfInvalidForAnimationContext(ZADAnimationContext& context);

    bool isPresenting() const { return presenting_; }
    int64_t direction() const { return direction_; }
    void setDirection(int64_t direction) { direction_ = direction; }
    // Where the finger started, in the container's (the window's) coordinates.
    double startY() const { return startY_; }
    void setStartY(double y) { startY_ = y; }
    const std::shared_ptr<UIView>& draggableView() const { return draggableView_; }
    void setDraggableView(std::shared_ptr<UIView> view) { draggableView_ = std::move(view); }
    double transitionDuration() const { return transitionDuration_; }
    void setTransitionDuration(double seconds) { transitionDuration_ = seconds; }
    CGRect draggableViewEndFrameAfterAnimation() const {
        return draggableViewEndFrameAfterAnimation_;
    }
    CGRect animatedViewFrameBeforeAnimation() const { return animatedViewFrameBeforeAnimation_; }
    bool draggableViewShownOnPresentation() const { return draggableViewShownOnPresentation_; }

private:
    ZADViewControllerFullScreenSwipeAnimation() = default;

    // The presentation in either direction: top to bottom sends the picture below the
    // screen, bottom to top above it.
    ZADAnimationContext presentationContext(const UIViewControllerContextTransitioning& context,
                                            bool topToBottom);
    ZADAnimationContext animationContextForRestoringAnimationToSavedState(
        const UIViewControllerContextTransitioning& context);
    // The dragged view's bounds in the container.
    CGRect draggableViewFrameIn(const UIView& container) const;

    bool presenting_ = false;
    int64_t direction_ = 0;
    double startY_ = 0;
    std::shared_ptr<UIView> draggableView_;
    double transitionDuration_ = 0;
    CGRect draggableViewEndFrameAfterAnimation_{};
    CGRect animatedViewFrameBeforeAnimation_{};
    bool draggableViewShownOnPresentation_ = false;
};
