/*
 * Drives a transition's animation by hand. Start runs the animator once inside a capture that
 * records each moved view's start and end frames. Updates place the views along a straight line
 * between those frames. Finish or cancel snaps the views to one end and schedules the captured
 * completions on the main run loop after the share of the duration that was not played. context_
 * also serves as the interacting flag, and it is cleared before that timer fires, so a new
 * transition can start while the old one's completions are still waiting.
 */
#include "platform/uikit/UIPercentDrivenInteractiveTransition.h"

#include "platform/base/NSRunLoop.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewControllerAnimatedTransitioning.h"
#include "platform/uikit/UIViewControllerContextTransitioning.h"

#include <algorithm>
#include <cmath>
#include <utility>

void UIPercentDrivenInteractiveTransition::startInteractiveTransition(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context) {
    // Refused when the context is null or while another transition is being driven; that one must
    // first finish or cancel.
    if (!context || context_) {
        return;
    }
    context_ = context;
    percentComplete_ = 0;
    capture_ = UIViewAnimation::captureAnimations([&] {
        if (const auto& animator = context->animator()) {
            animator->animateTransition(context);
        }
    });
    // Checked on the context itself because context_ was set only so the capture could run.
    if (context->isComplete()) {
        // The animation ended the transition at once (it could not run): nothing to drive.
        context_.reset();
        capture_ = {};
        return;
    }
    // Puts each captured view back at its start frame, so the drive begins from where the
    // transition starts.
    placeViews(0);
}

void UIPercentDrivenInteractiveTransition::updateInteractiveTransition(double percentComplete) {
    if (!context_) {
        return;
    }
    // A fraction that is not a number (a finger's formula dividing by zero) is none.
    percentComplete_ = std::isnan(percentComplete) ? 0 : std::clamp(percentComplete, 0.0, 1.0);
    context_->updateInteractiveTransition(percentComplete_);
    placeViews(percentComplete_);
}

void UIPercentDrivenInteractiveTransition::finishInteractiveTransition() {
    if (context_) {
        context_->finishInteractiveTransition();
        settle(true);
    }
}

void UIPercentDrivenInteractiveTransition::cancelInteractiveTransition() {
    if (context_) {
        context_->cancelInteractiveTransition();
        settle(false);
    }
}

void UIPercentDrivenInteractiveTransition::placeViews(double fraction) const {
    // Linear interpolation: from 100 to 300 at fraction 0.25 gives 100 + 200 × 0.25 = 150.
    const auto between = [fraction](CGFloat from, CGFloat to) {
        return from + (to - from) * fraction;
    };
    for (const auto& move : capture_.moves) {
        // Views released since the capture are skipped.
        if (auto view = move.view.lock()) {
            view->setFrame(CGRectMake(between(move.from.origin.x, move.to.origin.x),
                                      between(move.from.origin.y, move.to.origin.y),
                                      between(move.from.size.width, move.to.size.width),
                                      between(move.from.size.height, move.to.size.height)));
        }
    }
}

void UIPercentDrivenInteractiveTransition::settle(bool finished) {
    placeViews(finished ? 1 : 0);
    // The views travel the rest of the way (or back) in the time that part takes.
    const double left = capture_.duration * (finished ? 1 - percentComplete_ : percentComplete_);
    // The completions are moved out before capture_ and context_ are cleared, so the timer owns
    // them and isInteracting reads false at once.
    auto completions = std::move(capture_.completions);
    capture_ = {};
    context_.reset();
    NSRunLoop::mainRunLoop().addTimer(left,
                                      [weak = weakSelf<UIPercentDrivenInteractiveTransition>(),
                                       completions = std::move(completions), finished] {
                                          for (const auto& completion : completions) {
                                              // Every completion is passed true, even on cancel;
                                              // whether the transition was cancelled is held by
                                              // the context.
                                              completion(true);
                                          }
                                          // The driver is held weakly, so if it has been released
                                          // the completions still run but no subclass hears of the
                                          // end.
                                          if (auto self = weak.lock()) {
                                              self->interactiveTransitionDidEnd(finished);
                                          }
                                      });
}
