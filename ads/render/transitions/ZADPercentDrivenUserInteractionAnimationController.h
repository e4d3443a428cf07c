// The interactive transition of a swipe to a full-screen view controller, and the
// transitioning delegate of the controller the swipe presents: the presentation runs the
// swipe animation driven by the user's vertical pan, the dismissal the same animation on
// its own clock.
//
// Progress follows the finger from where it started: (y - y0) / (screen height - y0) top
// to bottom, (y0 - y) / y0 bottom to top, in window coordinates. On release the direction
// of the flick alone decides: moving on in the swipe's direction finishes, anything else
// (a finger at rest included) cancels; the release position plays no part, and a release
// with no presentation under way (one the platform refused) cancels too. A pan that is
// cancelled or fails cancels too. A pan that begins while this controller already drives
// a presentation is the one that started it and changes nothing; any other that begins
// cancels. The delegate hears how a driven transition ended once it has (the presentation
// in place, or undone). Main thread; the delegate is held weakly.
#pragma once

#include "platform/uikit/UIPercentDrivenInteractiveTransition.h"
#include "platform/uikit/UIViewControllerTransitioningDelegate.h"

#include <memory>

class UIPanGestureRecognizer;
class ZADPercentDrivenUserInteractionAnimationControllerDelegate;
class ZADViewControllerFullScreenSwipeAnimation;

class ZADPercentDrivenUserInteractionAnimationController
    : public UIPercentDrivenInteractiveTransition,
      public UIViewControllerTransitioningDelegate {
    NS_OBJECT(ZADPercentDrivenUserInteractionAnimationController)
public:
    static std::shared_ptr<ZADPercentDrivenUserInteractionAnimationController>
    initWithAnimation(std::shared_ptr<ZADViewControllerFullScreenSwipeAnimation> animation);

    void handlePanGesture(UIPanGestureRecognizer& recognizer);
    // The progress of a finger at `y` (window coordinates) for the animation's direction and
    // start, not held to 0...1.
    double progressForY(double y, double screenHeight) const;
    // Presenting: direction 1; dismissing: direction 2.
    bool isAnimatingTopToBottom() const;
    bool isAnimatingBottomToTop() const { return !isAnimatingTopToBottom(); }

    std::shared_ptr<UIViewControllerAnimatedTransitioning>
    animationControllerForPresentedControllerPresentingControllerSourceController(
        const std::shared_ptr<UIViewController>& presented,
        const std::shared_ptr<UIViewController>& presenting,
        const std::shared_ptr<UIViewController>& source) override;
    std::shared_ptr<UIViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(
        const std::shared_ptr<UIViewController>& dismissed) override;
    std::shared_ptr<UIViewControllerInteractiveTransitioning> interactionControllerForPresentation(
        const std::shared_ptr<UIViewControllerAnimatedTransitioning>& animator) override;

    std::shared_ptr<ZADPercentDrivenUserInteractionAnimationControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<ZADPercentDrivenUserInteractionAnimationControllerDelegate> d) {
        delegate_ = std::move(d);
    }
    const std::shared_ptr<ZADViewControllerFullScreenSwipeAnimation>& transitionAnimation() const {
        return transitionAnimation_;
    }
    void setTransitionAnimation(std::shared_ptr<ZADViewControllerFullScreenSwipeAnimation> a) {
        transitionAnimation_ = std::move(a);
    }

protected:
    void interactiveTransitionDidEnd(bool finished) override;

private:
    ZADPercentDrivenUserInteractionAnimationController() = default;

    // The delegate hears once the transition has ended; a cancel with none under way it
    // hears at once.
    void cancel();
    void tellDelegate(bool finished);

    std::weak_ptr<ZADPercentDrivenUserInteractionAnimationControllerDelegate> delegate_;
    std::shared_ptr<ZADViewControllerFullScreenSwipeAnimation> transitionAnimation_;
};
