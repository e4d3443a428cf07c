// What drives a custom presentation by the user's hand instead of by time: it starts the
// context's animation and then moves it as it is told.
#pragma once

#include <memory>

class UIViewControllerContextTransitioning;

class UIViewControllerInteractiveTransitioning {
public:
    virtual ~UIViewControllerInteractiveTransitioning() = default;
    virtual void startInteractiveTransition(
        const std::shared_ptr<UIViewControllerContextTransitioning>& context) = 0;
};
