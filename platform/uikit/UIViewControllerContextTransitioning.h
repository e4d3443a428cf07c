// The context of one custom presentation or dismissal, as its animation sees it: the
// container view the animation works in (a view over the window's contents for the
// transition's length), the controllers and views going and coming with their frames
// before and after, and the end: the animation calls completeTransition once, with
// whether the transition took place. An interactive transition's driver reports its
// progress here and whether it was cancelled, so the animation can say so when it ends.
// Main thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/graphics/CGGeometry.h"

#include <functional>
#include <memory>
#include <string>

class UIView;
class UIViewController;
class UIViewControllerAnimatedTransitioning;

inline constexpr const char* UITransitionContextFromViewControllerKey = "from";
inline constexpr const char* UITransitionContextToViewControllerKey = "to";
inline constexpr const char* UITransitionContextFromViewKey = "from";
inline constexpr const char* UITransitionContextToViewKey = "to";

class UIViewControllerContextTransitioning : public NSObject {
    NS_OBJECT(UIViewControllerContextTransitioning)
public:
    struct Side {
        std::shared_ptr<UIViewController> controller;
        CGRect initialFrame{};
        CGRect finalFrame{};
    };
    // Runs once, with whether the transition took place.
    using Completion = std::function<void(bool completed)>;

    static std::shared_ptr<UIViewControllerContextTransitioning>
    initWithContainerFromToAnimatorInteractiveCompletion(
        std::shared_ptr<UIView> container, Side from, Side to,
        std::shared_ptr<UIViewControllerAnimatedTransitioning> animator, bool interactive,
        Completion completion);

    const std::shared_ptr<UIView>& containerView() const { return container_; }
    // The controller (or its view) under "from" or "to"; null for another key.
    std::shared_ptr<UIViewController> viewControllerForKey(const std::string& key) const;
    std::shared_ptr<UIView> viewForKey(const std::string& key) const;
    // The zero rectangle for a controller not in the transition, or where the platform
    // leaves the frame to the animation (a presented view's start, a dismissed one's end).
    CGRect initialFrameForViewController(const std::shared_ptr<UIViewController>& controller) const;
    CGRect finalFrameForViewController(const std::shared_ptr<UIViewController>& controller) const;
    const std::shared_ptr<UIViewControllerAnimatedTransitioning>& animator() const {
        return animator_;
    }
    bool isAnimated() const { return true; }
    bool isInteractive() const { return interactive_; }
    bool transitionWasCancelled() const { return cancelled_; }
    double percentComplete() const { return percentComplete_; }

    // The interactive driver's reports.
    void updateInteractiveTransition(double percentComplete);
    void finishInteractiveTransition();
    void cancelInteractiveTransition();

    // The animation's end: the first call counts.
    void completeTransition(bool didComplete);
    bool isComplete() const { return !completion_; }

private:
    UIViewControllerContextTransitioning() = default;
    const Side* sideOf(const std::shared_ptr<UIViewController>& controller) const;

    std::shared_ptr<UIView> container_;
    Side from_;
    Side to_;
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animator_;
    bool interactive_ = false;
    bool cancelled_ = false;
    double percentComplete_ = 0;
    Completion completion_;
};
