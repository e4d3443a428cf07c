/*
 * Implements the rotating push view. commonInit builds a clipping subview that fills the view, and
 * setCurrentView swaps the single visible child inside it. dispatchAnimation and animate form a
 * loop that reschedules itself on the main queue. Each setter bumps animationGroupIdentifier_
 * before scheduling, and each scheduled step captures the generation it was scheduled under, so
 * only the latest schedule reaches animate. animate schedules its successor, moves to the next
 * index modulo the list size, shows that view under a push-from-top transition and reports the
 * index.
 */
#include "ads/render/ZADPushTransitionView.h"

#include "platform/dispatch/dispatch.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/quartzcore/CATransition.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>

std::shared_ptr<ZADPushTransitionView> ZADPushTransitionView::initWithFrame(const CGRect& frame) {
    auto view = make<ZADPushTransitionView>();
    view->setFrame(frame);
    view->commonInit();
    return view;
}

void ZADPushTransitionView::commonInit() {
    setClipsToBounds(true);
    const CGRect own = bounds();
    // Sized from the bounds initWithFrame has just set, so after alloc it starts at zero size and
    // grows through its autoresizing mask.
    clippingView_ = UIView::initWithFrame(CGRectMake(0, 0, own.size.width, own.size.height));
    clippingView_->setClipsToBounds(true);
    // Fills this view whatever size it takes later.
    clippingView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                       UIViewAutoresizingFlexibleHeight);
    addSubview(clippingView_);
}

void ZADPushTransitionView::setViews(std::vector<std::shared_ptr<UIView>> views) {
    views_ = std::move(views);
    // An empty list leaves no view shown; currentViewIndex_ is not reset here.
    setCurrentView(views_.empty() ? nullptr : views_.front());
    // Bumping the generation voids every step already scheduled, so each one does nothing when it
    // fires.
    ++animationGroupIdentifier_;
    dispatchAnimation();
}

void ZADPushTransitionView::setPresentationDuration(double seconds) {
    presentationDuration_ = seconds;
    ++animationGroupIdentifier_;
    dispatchAnimation();
}

void ZADPushTransitionView::setAnimationDuration(double seconds) {
    animationDuration_ = seconds;
    ++animationGroupIdentifier_;
    dispatchAnimation();
}

void ZADPushTransitionView::setCurrentView(const std::shared_ptr<UIView>& view) {
    // Setting the same view again, null included, leaves it in place without a remove and re-add.
    if (view == currentView_) {
        return;
    }
    if (currentView_) {
        currentView_->removeFromSuperview();
    }
    currentView_ = view;
    if (!view) {
        return;
    }
    clippingView_->addSubview(view);
    const CGRect inside = clippingView_->bounds();
    view->setCenter(CGPointMake(CGRectGetMidX(inside), CGRectGetMidY(inside)));
    // Stays centred when the clipping view changes size.
    view->setAutoresizingMask(
        UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
        UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
}

void ZADPushTransitionView::dispatchAnimation() {
    if (views_.size() < 2) {
        return;
    }
    // The durations are the server's: a zero, negative or missing sum must not make the
    // rotation step back to back on the main queue.
    const double period = std::max(kMinimumStepPeriod, animationDuration_ + presentationDuration_);
    dispatch_after(period, dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADPushTransitionView>(),
                            [generation = animationGroupIdentifier_](ZADPushTransitionView& self) {
                                if (self.animationGroupIdentifier_ == generation) {
                                    self.animate();
                                }
                            }));
}

void ZADPushTransitionView::animate() {
    if (views_.empty()) {
        return;
    }
    // Scheduled before the step and the handler. If the handler changes the list, the bumped
    // generation voids this schedule and the setter's own schedule takes over.
    dispatchAnimation();
    // Example: with 3 views and index 2 the next index is 0; after setViews with a shorter list,
    // the modulo keeps an old index in range.
    currentViewIndex_ = (currentViewIndex_ + 1) % views_.size();
    setCurrentView(views_[currentViewIndex_]);
    auto transition = CATransition::animation();
    transition->setType(kCATransitionPush);
    transition->setSubtype(kCATransitionFromTop);
    transition->setDuration(animationDuration_);
    transition->setTimingFunction(kCAMediaTimingFunctionEaseInEaseOut);
    // Reusing the same key replaces a push transition still running on this layer.
    clippingView_->layer()->addAnimationForKey(transition, kPushAnimationKey);
    if (stepHandler_) {
        stepHandler_(currentViewIndex_);
    }
}
