// What a presented controller's transitioning delegate may give: the animations of its
// presentation and dismissal, and an interactive driver of the presentation. Every method
// is optional; no answer (null) means the platform's own transition. Dismissals here are
// never interactive.
#pragma once

#include <memory>

class UIViewController;
class UIViewControllerAnimatedTransitioning;
class UIViewControllerInteractiveTransitioning;

class UIViewControllerTransitioningDelegate {
public:
    virtual ~UIViewControllerTransitioningDelegate() = default;
    virtual std::shared_ptr<UIViewControllerAnimatedTransitioning>
    animationControllerForPresentedControllerPresentingControllerSourceController(
        const std::shared_ptr<UIViewController>& presented,
        const std::shared_ptr<UIViewController>& presenting,
        const std::shared_ptr<UIViewController>& source) {
        return nullptr;
    }
    virtual std::shared_ptr<UIViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(const std::shared_ptr<UIViewController>& dismissed) {
        return nullptr;
    }
    virtual std::shared_ptr<UIViewControllerInteractiveTransitioning>
    interactionControllerForPresentation(
        const std::shared_ptr<UIViewControllerAnimatedTransitioning>& animator) {
        return nullptr;
    }
};
