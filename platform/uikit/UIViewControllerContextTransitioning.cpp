/*
 * Builds and answers the context of one custom transition: the factory fills every field once,
 * lookups go by key or by controller, the interactive driver's calls only record progress and
 * cancellation, and completeTransition hands the stored completion over once.
 */
#include "platform/uikit/UIViewControllerContextTransitioning.h"

#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIViewControllerAnimatedTransitioning.h"

#include <utility>

std::shared_ptr<UIViewControllerContextTransitioning>
UIViewControllerContextTransitioning::initWithContainerFromToAnimatorInteractiveCompletion(
    std::shared_ptr<UIView> container, Side from, Side to,
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animator, bool interactive,
    Completion completion) {
    auto context = make<UIViewControllerContextTransitioning>();
    context->container_ = std::move(container);
    context->from_ = std::move(from);
    context->to_ = std::move(to);
    context->animator_ = std::move(animator);
    context->interactive_ = interactive;
    context->completion_ = std::move(completion);
    return context;
}

std::shared_ptr<UIViewController>
UIViewControllerContextTransitioning::viewControllerForKey(const std::string& key) const {
    if (key == UITransitionContextFromViewControllerKey) {
        return from_.controller;
    }
    if (key == UITransitionContextToViewControllerKey) {
        return to_.controller;
    }
    return nullptr;
}

// View keys share their strings with the controller keys, so the controller lookup serves both; a
// found controller's view loads through view() if it has not yet.
std::shared_ptr<UIView>
UIViewControllerContextTransitioning::viewForKey(const std::string& key) const {
    auto controller = viewControllerForKey(key);
    return controller ? controller->view() : nullptr;
}

// The null check keeps a null argument from matching a side with no controller; "from" is tried
// first, so a controller on both sides gets from's frames.
const UIViewControllerContextTransitioning::Side* UIViewControllerContextTransitioning::sideOf(
    const std::shared_ptr<UIViewController>& controller) const {
    if (controller && controller == from_.controller) {
        return &from_;
    }
    if (controller && controller == to_.controller) {
        return &to_;
    }
    return nullptr;
}

CGRect UIViewControllerContextTransitioning::initialFrameForViewController(
    const std::shared_ptr<UIViewController>& controller) const {
    const Side* side = sideOf(controller);
    return side ? side->initialFrame : CGRectZero;
}

CGRect UIViewControllerContextTransitioning::finalFrameForViewController(
    const std::shared_ptr<UIViewController>& controller) const {
    const Side* side = sideOf(controller);
    return side ? side->finalFrame : CGRectZero;
}

void UIViewControllerContextTransitioning::updateInteractiveTransition(double percentComplete) {
    percentComplete_ = percentComplete;
}

// Only records the outcome; the animation reads transitionWasCancelled and passes it to
// completeTransition itself.
void UIViewControllerContextTransitioning::finishInteractiveTransition() {
    cancelled_ = false;
}

void UIViewControllerContextTransitioning::cancelInteractiveTransition() {
    cancelled_ = true;
}

// The completion is cleared before it runs, so a later call, even one from inside the completion,
// finds nothing and does nothing.
void UIViewControllerContextTransitioning::completeTransition(bool didComplete) {
    if (auto completion = std::exchange(completion_, nullptr)) {
        completion(didComplete);
    }
}
