/*
 * Builds a state that owns the ad view's superview and copies its frame, but holds the delegate
 * and view controller only weakly.
 */
#include "ads/render/adview/ZADAdViewState.h"

std::shared_ptr<ZADAdViewState> ZADAdViewState::initWithFrameSuperviewDelegateViewController(
    const CGRect& frame, std::shared_ptr<UIView> superview,
    std::weak_ptr<ZADAdViewDelegate> delegate, std::weak_ptr<UIViewController> viewController) {
    auto state = make<ZADAdViewState>();
    state->frame_ = frame;
    state->superview_ = std::move(superview);
    state->delegate_ = std::move(delegate);
    state->viewController_ = std::move(viewController);
    return state;
}
