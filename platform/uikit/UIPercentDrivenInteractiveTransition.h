// An interactive transition driven by a fraction: it runs the context's animation once,
// capturing where each view it moves starts and ends, and then places those views at the
// fraction it is told (so screenshots taken meanwhile show the views between the two, as
// a finger left them). Finishing moves them to their ends, cancelling back to their
// starts; either way the animation's completions run after the rest of its duration on the
// run loop's clock, and the animation then ends the context (which knows whether the
// transition was cancelled); subclasses hear of the end after that. Main thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIViewControllerInteractiveTransitioning.h"

#include <memory>

class UIPercentDrivenInteractiveTransition : public NSObject,
                                             public UIViewControllerInteractiveTransitioning {
    NS_OBJECT(UIPercentDrivenInteractiveTransition)
public:
    static std::shared_ptr<UIPercentDrivenInteractiveTransition> init() {
        return make<UIPercentDrivenInteractiveTransition>();
    }

    void startInteractiveTransition(
        const std::shared_ptr<UIViewControllerContextTransitioning>& context) override;
    // The fraction is held to 0...1 for placing the views.
    virtual void updateInteractiveTransition(double percentComplete);
    virtual void finishInteractiveTransition();
    virtual void cancelInteractiveTransition();

    // Whether a transition is being driven (started, not yet finished or cancelled).
    bool isInteracting() const { return context_ != nullptr; }
    double percentComplete() const { return percentComplete_; }
    // The duration of the animation being driven.
    double duration() const { return capture_.duration; }

protected:
    UIPercentDrivenInteractiveTransition() = default;
    // After a driven transition's completions ran (the context ended, the presentation
    // done or undone): whether it was finished rather than cancelled.
    virtual void interactiveTransitionDidEnd(bool finished) {}

private:
    void placeViews(double fraction) const;
    // Ends the drive: the views at the end chosen, the completions after the time left.
    void settle(bool finished);

    std::shared_ptr<UIViewControllerContextTransitioning> context_;
    UIViewAnimationCapture capture_;
    double percentComplete_ = 0;
};
