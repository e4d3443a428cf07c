// What animates a custom presentation or dismissal: how long it takes, and the animation
// itself, which moves the views of the transition's context and tells the context when
// it is done (completeTransition).
#pragma once

#include <memory>

class UIViewControllerContextTransitioning;

class UIViewControllerAnimatedTransitioning {
public:
    virtual ~UIViewControllerAnimatedTransitioning() = default;
    virtual double
    transitionDuration(const std::shared_ptr<UIViewControllerContextTransitioning>& context) = 0;
    virtual void
    animateTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& context) = 0;
};
