/*
 * Hosts a root view controller's view and routes touch events to gesture recognizers and views.
 * Replacing the root swaps the views and, while the window is visible, brackets the swap with
 * appearance transitions; makeKeyAndVisible runs the root's appearance only the first time.
 * sendEvent takes this window's touches, hit-tests new ones and gathers their recognizers, gives
 * each recognizer its moving touches, then sends views began, moved, ended and cancelled in that
 * order, and remembers ended taps to count repeats.
 */
#include "platform/uikit/UIWindow.h"

#include "platform/base/Clock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIViewController.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<UIWindow> UIWindow::initWithFrame(const CGRect& frame) {
    auto window = make<UIWindow>();
    window->setFrame(frame);
    return window;
}

std::shared_ptr<UIWindow> UIWindow::window() const {
    return std::const_pointer_cast<UIWindow>(self<UIWindow>());
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    auto old = rootViewController_;
    if (old == controller) {
        return;
    }
    // The begin/end pair around removing the view runs the old root's disappearance hooks, but
    // only when the window was visible.
    if (visible_ && old) {
        old->beginAppearanceTransition(false, false);
    }
    if (old && old->isViewLoaded()) {
        old->view()->removeFromSuperview();
    }
    if (visible_ && old) {
        old->endAppearanceTransition();
    }
    rootViewController_ = std::move(controller);
    if (!rootViewController_) {
        return;
    }
    // Reading view() loads the root's view if needed; flexible width and height keep it at the
    // window's size, and index 0 keeps it beneath the window's other subviews.
    auto rootView = rootViewController_->view();
    rootView->setFrame(bounds());
    rootView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                  UIViewAutoresizingFlexibleHeight);
    insertSubviewAtIndex(rootView, 0);
    if (visible_) {
        rootViewController_->beginAppearanceTransition(true, false);
        rootViewController_->endAppearanceTransition();
    }
}

void UIWindow::makeKeyAndVisible() {
    UIApplication::sharedApplication()->setKeyWindow(self<UIWindow>());
    setHidden(false);
    // The key window and hidden state still update, but visible_ flips once, so a second call does
    // not repeat the root's appearance.
    if (visible_) {
        return;
    }
    visible_ = true;
    if (rootViewController_) {
        rootViewController_->beginAppearanceTransition(true, false);
        rootViewController_->endAppearanceTransition();
    }
}

bool UIWindow::isKeyWindow() const {
    return UIApplication::sharedApplication()->keyWindow().get() == this;
}

std::shared_ptr<UIResponder> UIWindow::nextResponder() const {
    return UIApplication::sharedApplication();
}

// Touch delivery

namespace {
bool touchIsLifting(const UITouch& touch) {
    return touch.phase() == UITouchPhase::Ended || touch.phase() == UITouchPhase::Cancelled;
}

CGFloat touchDistance(const CGPoint& a, const CGPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool touchHasRecognizer(const UITouch& touch, const UIGestureRecognizer* recognizer) {
    const auto recognizers = touch.gestureRecognizers();
    return std::any_of(recognizers.begin(), recognizers.end(),
                       [recognizer](const auto& mine) { return mine.get() == recognizer; });
}
} // namespace

void UIWindow::sendEvent(const std::shared_ptr<UIEvent>& event) {
    if (!event) {
        return;
    }
    // Holds the window for the whole delivery in case a handler drops the other references to it.
    const auto keepAlive = self<UIWindow>();
    std::vector<std::shared_ptr<UITouch>> touches;
    for (const auto& touch : event->allTouches()) {
        if (touch->window().get() == this) {
            touches.push_back(touch);
        }
    }
    // Only touches still marked New get a tap count, hit view and recognizers; later events reuse
    // what was stored on the touch.
    for (const auto& touch : touches) {
        if (touch->viewDelivery_ == UITouch::ViewDelivery::New) {
            beginTouch(*touch, *event);
        }
    }

    // Each recognizer is listed once even when several touches share it, so it gets a single call
    // with all its non-stationary touches.
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers;
    for (const auto& touch : touches) {
        for (auto& recognizer : touch->gestureRecognizers()) {
            if (std::find(recognizers.begin(), recognizers.end(), recognizer) ==
                recognizers.end()) {
                recognizers.push_back(std::move(recognizer));
            }
        }
    }
    for (const auto& recognizer : recognizers) {
        std::vector<std::shared_ptr<UITouch>> itsTouches;
        for (const auto& touch : touches) {
            if (touch->phase() != UITouchPhase::Stationary &&
                touchHasRecognizer(*touch, recognizer.get())) {
                itsTouches.push_back(touch);
            }
        }
        recognizer->deliverTouchesWithEvent(itsTouches, event.get());
    }

    // Views come after recognizers, so a recognizer's state after this event decides whether a new
    // touch is still held from its view.
    deliverToViews(touches, event.get());
    for (const auto& touch : touches) {
        if (touch->phase() == UITouchPhase::Ended) {
            rememberTap(*touch);
        }
    }
}

void UIWindow::beginTouch(UITouch& touch, const UIEvent& event) {
    const CGPoint location = touch.locationInView(nullptr);
    // With no remembered tap the count is 1; otherwise a touch within kMultipleTapInterval of the
    // last tap's time and kTapMovementAllowance of its spot continues it, e.g. after a count of 2
    // this touch gets 3.
    const bool repeats =
        lastTapLocation_ && event.timestamp() - lastTapTime_ <= UITouch::kMultipleTapInterval &&
        touchDistance(location, *lastTapLocation_) <= UITouch::kTapMovementAllowance;
    touch.tapCount_ = repeats ? lastTapCount_ + 1 : 1;
    touch.viewDelivery_ = UITouch::ViewDelivery::Pending;

    const auto view = hitTestWithEvent(location, &event);
    touch.view_ = view;
    // Walks from the hit view up through its superviews, so a view's own recognizers come before
    // its ancestors'; a miss (null view) gets none.
    for (auto ancestor = view; ancestor; ancestor = ancestor->superview()) {
        for (const auto& recognizer : ancestor->gestureRecognizers()) {
            if (recognizer->isEnabled() && recognizer->acceptsTouch(touch)) {
                touch.gestureRecognizers_.push_back(recognizer);
            }
        }
    }
}

void UIWindow::rememberTap(const UITouch& touch) {
    const CGPoint location = touch.locationInView(nullptr);
    // A touch that ended too far from where it started is no tap: forgetting the last tap makes
    // the next touch count 1.
    if (touchDistance(location, touch.startLocation_) > UITouch::kTapMovementAllowance) {
        lastTapLocation_.reset();
        return;
    }
    lastTapLocation_ = location;
    lastTapTime_ = touch.timestamp();
    lastTapCount_ = touch.tapCount();
}

// Held while any recognizer that is in a view, enabled and delaying touchesBegan is still in
// Possible.
bool UIWindow::isHeldByRecognizer(const UITouch& touch) {
    const auto recognizers = touch.gestureRecognizers();
    return std::any_of(recognizers.begin(), recognizers.end(), [](const auto& recognizer) {
        return recognizer->view() && recognizer->isEnabled() && recognizer->delaysTouchesBegan() &&
               recognizer->state() == UIGestureRecognizerState::Possible;
    });
}

void UIWindow::addViewTouch(ViewTouches& groups, const std::shared_ptr<UITouch>& touch) {
    const auto view = touch->view();
    const auto found = std::find_if(groups.begin(), groups.end(),
                                    [&view](const auto& group) { return group.first == view; });
    if (found != groups.end()) {
        found->second.insert(touch);
    } else {
        groups.push_back({view, {touch}});
    }
}

void UIWindow::deliverToViews(const std::vector<std::shared_ptr<UITouch>>& touches,
                              const UIEvent* event) {
    using Delivery = UITouch::ViewDelivery;
    ViewTouches began, moved, ended, cancelled;
    // Each touch goes Pending to Delivering to Finished; one with no view finishes at once. A
    // not-yet-begun touch joins began unless held, but a lifting touch is never held, so it gets
    // began and ended in the same event.
    for (const auto& touch : touches) {
        if (!touch->view()) {
            touch->viewDelivery_ = Delivery::Finished;
        }
        if (touch->viewDelivery_ == Delivery::Finished) {
            continue;
        }
        if (touch->viewDelivery_ != Delivery::Delivering) {
            if (!touchIsLifting(*touch) && isHeldByRecognizer(*touch)) {
                continue;
            }
            addViewTouch(began, touch);
            touch->viewDelivery_ = Delivery::Delivering;
        }
        switch (touch->phase()) {
        case UITouchPhase::Moved:
            addViewTouch(moved, touch);
            break;
        case UITouchPhase::Ended:
            addViewTouch(ended, touch);
            touch->viewDelivery_ = Delivery::Finished;
            break;
        case UITouchPhase::Cancelled:
            addViewTouch(cancelled, touch);
            touch->viewDelivery_ = Delivery::Finished;
            break;
        case UITouchPhase::Began:
        case UITouchPhase::Stationary:
            break;
        }
    }
    for (const auto& [view, set] : began) {
        view->touchesBeganWithEvent(set, event);
    }
    for (const auto& [view, set] : moved) {
        view->touchesMovedWithEvent(set, event);
    }
    for (const auto& [view, set] : ended) {
        view->touchesEndedWithEvent(set, event);
    }
    for (const auto& [view, set] : cancelled) {
        view->touchesCancelledWithEvent(set, event);
    }
}

// Every touch given ends Finished, so deliverToViews skips it afterwards; each view that was
// receiving gets one cancel call with a fresh event stamped now.
void UIWindow::cancelTouchesInView(const std::vector<std::shared_ptr<UITouch>>& touches) {
    using Delivery = UITouch::ViewDelivery;
    ViewTouches cancelled;
    for (const auto& touch : touches) {
        // A view that never had touchesBegan is told nothing.
        if (touch->viewDelivery_ == Delivery::Delivering && touch->view()) {
            addViewTouch(cancelled, touch);
        }
        touch->viewDelivery_ = Delivery::Finished;
    }
    for (const auto& [view, set] : cancelled) {
        const auto event = UIEvent::initWithTouchesTimestamp(set, Clock::current().monotonicNow());
        view->touchesCancelledWithEvent(set, event.get());
    }
}
