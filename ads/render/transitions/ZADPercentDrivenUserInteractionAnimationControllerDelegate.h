// What the swipe's interactive transition tells its owner (the slot's swipe): the user's
// pan brought the swiped controller in, or let it go back.
#pragma once

class ZADPercentDrivenUserInteractionAnimationController;

class ZADPercentDrivenUserInteractionAnimationControllerDelegate {
public:
    virtual ~ZADPercentDrivenUserInteractionAnimationControllerDelegate() = default;
    virtual void animationControllerDidFinishAnimationTransition(
        ZADPercentDrivenUserInteractionAnimationController& controller) = 0;
    virtual void animationControllerDidCancelAnimationTransition(
        ZADPercentDrivenUserInteractionAnimationController& controller) = 0;
};
