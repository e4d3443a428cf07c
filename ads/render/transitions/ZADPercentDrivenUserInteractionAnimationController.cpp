/*
 * Implements the swipe's interaction and transitioning delegate. Both the presentation and the
 * dismissal get the same swipe animation, told beforehand which one it runs. Only the presentation
 * gets this object as its interaction controller, so pan states move, finish or cancel that
 * transition alone. Every ending, a cancel with nothing under way included, is reported to the
 * delegate through tellDelegate.
 */
#include "ads/render/transitions/ZADPercentDrivenUserInteractionAnimationController.h"

#include "ads/render/transitions/ZADPercentDrivenUserInteractionAnimationControllerDelegate.h"
#include "ads/render/transitions/ZADViewControllerFullScreenSwipeAnimation.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"

std::shared_ptr<ZADPercentDrivenUserInteractionAnimationController>
ZADPercentDrivenUserInteractionAnimationController::initWithAnimation(
    std::shared_ptr<ZADViewControllerFullScreenSwipeAnimation> animation) {
    auto controller = make<ZADPercentDrivenUserInteractionAnimationController>();
    controller->transitionAnimation_ = std::move(animation);
    return controller;
}

double ZADPercentDrivenUserInteractionAnimationController::progressForY(double y,
                                                                        double screenHeight) const {
    // Top to bottom with y0 = 200 on an 800-point screen, a finger at 500 gives (500 - 200) / 600
    // = 0.5. Bottom to top with y0 = 600, a finger at 300 gives (600 - 300) / 600 = 0.5. A finger
    // behind its start gives a negative value.
    const double y0 = transitionAnimation_->startY();
    if (transitionAnimation_->direction() ==
        ZADViewControllerFullScreenSwipeAnimation::kTopToBottom) {
        return (y - y0) / (screenHeight - y0);
    }
    return (y0 - y) / y0;
}

bool ZADPercentDrivenUserInteractionAnimationController::isAnimatingTopToBottom() const {
    const int64_t direction = transitionAnimation_->direction();
    // The dismissal retraces the presentation backwards. For example, a bottom-to-top swipe
    // animates top to bottom while dismissing.
    return transitionAnimation_->isPresenting()
               ? direction == ZADViewControllerFullScreenSwipeAnimation::kTopToBottom
               : direction == ZADViewControllerFullScreenSwipeAnimation::kBottomToTop;
}

void ZADPercentDrivenUserInteractionAnimationController::handlePanGesture(
    UIPanGestureRecognizer& recognizer) {
    switch (recognizer.state()) {
    case UIGestureRecognizerState::Changed: {
        // Passing nullptr gives window coordinates, matching the y0 the presenter stored.
        const double y = recognizer.locationInView(nullptr).y;
        updateInteractiveTransition(progressForY(y, UIScreen::mainScreen()->bounds().size.height));
        return;
    }
    case UIGestureRecognizerState::Ended: {
        // A positive y velocity means the finger is moving down the screen.
        const double velocity = recognizer.velocityInView(nullptr).y;
        // Only a presentation under way can be finished: a release without one (its
        // presentation refused) is no success.
        if (isInteracting() && ((isAnimatingTopToBottom() && velocity > 0) ||
                                (isAnimatingBottomToTop() && velocity < 0))) {
            finishInteractiveTransition();
        } else {
            cancel();
        }
        return;
    }
    case UIGestureRecognizerState::Began:
        // The pan that has just started the presentation this controller drives.
        if (isInteracting()) {
            return;
        }
        // A pan beginning with no driven transition tells the delegate of a cancel at once.
        cancel();
        return;
    default:
        // Cancelled, failed and every other state cancel.
        cancel();
        return;
    }
}

void ZADPercentDrivenUserInteractionAnimationController::cancel() {
    // A transition under way is undone, and the delegate is not told here. With none under way,
    // the delegate hears of the cancel at once.
    if (isInteracting()) {
        cancelInteractiveTransition();
    } else {
        tellDelegate(false);
    }
}

void ZADPercentDrivenUserInteractionAnimationController::interactiveTransitionDidEnd(
    bool finished) {
    tellDelegate(finished);
}

void ZADPercentDrivenUserInteractionAnimationController::tellDelegate(bool finished) {
    // With the weak delegate gone, the ending goes unreported.
    auto delegate = delegate_.lock();
    if (!delegate) {
        return;
    }
    if (finished) {
        delegate->animationControllerDidFinishAnimationTransition(*this);
    } else {
        delegate->animationControllerDidCancelAnimationTransition(*this);
    }
}

std::shared_ptr<UIViewControllerAnimatedTransitioning>
ZADPercentDrivenUserInteractionAnimationController::
    animationControllerForPresentedControllerPresentingControllerSourceController(
        const std::shared_ptr<UIViewController>&, const std::shared_ptr<UIViewController>&,
        const std::shared_ptr<UIViewController>&) {
    // The animation must know it is presenting before it runs, since isAnimatingTopToBottom reads
    // that.
    transitionAnimation_->willAnimatePresentation();
    return transitionAnimation_;
}

std::shared_ptr<UIViewControllerAnimatedTransitioning>
ZADPercentDrivenUserInteractionAnimationController::animationControllerForDismissedController(
    const std::shared_ptr<UIViewController>&) {
    transitionAnimation_->willAnimateDismissal();
    return transitionAnimation_;
}

std::shared_ptr<UIViewControllerInteractiveTransitioning>
ZADPercentDrivenUserInteractionAnimationController::interactionControllerForPresentation(
    const std::shared_ptr<UIViewControllerAnimatedTransitioning>&) {
    // Returning itself lets handlePanGesture drive the presentation's progress.
    return self<ZADPercentDrivenUserInteractionAnimationController>();
}
