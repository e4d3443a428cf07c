/*
 * Runs view controllers: the lazy loading of their view, child containment, appearance and
 * rotation calls, and modal presentation and dismissal. Appearance moves through Appearing,
 * Appeared, Disappearing and Disappeared; each begin or end is passed on to the children whose
 * views sit inside this controller's view. Presentation links a presenter and a presented
 * controller both ways, puts the presented view into the window and, for full-screen styles, takes
 * the presenter's view out once the transition ends. A transitioning delegate's animator, with an
 * optional interaction controller, can run the transition through a context over a temporary
 * container view; otherwise the end comes after kTransitionDuration on the run loop, or at once
 * when not animated.
 */
#include "platform/uikit/UIViewController.h"

#include "platform/base/NSRunLoop.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UILayoutGuideView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewControllerAnimatedTransitioning.h"
#include "platform/uikit/UIViewControllerContextTransitioning.h"
#include "platform/uikit/UIViewControllerInteractiveTransitioning.h"
#include "platform/uikit/UIViewControllerTransitioningDelegate.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>

std::shared_ptr<UIViewController> UIViewController::init() {
    return make<UIViewController>();
}

// Read from the application's status bar each time; the controller stores no orientation of its
// own.
UIInterfaceOrientation UIViewController::interfaceOrientation() const {
    return UIApplication::sharedApplication()->statusBarOrientation();
}

// loadView may leave view_ null, in which case a plain screen-sized view takes its place.
// viewDidLoad runs only after view_ is set, so a call to view() inside it returns the view instead
// of loading it again.
std::shared_ptr<UIView> UIViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) {
            setView(UIView::initWithFrame(UIScreen::mainScreen()->bounds()));
        }
        viewDidLoad();
    }
    return view_;
}

// Clears the old view's link first, so the old view no longer leads the responder chain to this
// controller.
void UIViewController::setView(std::shared_ptr<UIView> view) {
    if (view_) {
        view_->setViewController({});
    }
    view_ = std::move(view);
    if (view_) {
        view_->setViewController(weakSelf<UIResponder>());
    }
}

// May load the view. The guide is made once and goes to index 0, behind every other subview; it is
// put back whenever it is not a direct subview of the current root, for example after the root
// view is replaced.
std::shared_ptr<UILayoutGuideView> UIViewController::topLayoutGuide() {
    const auto root = view();
    if (!topLayoutGuide_) {
        topLayoutGuide_ = UILayoutGuideView::init();
    }
    if (topLayoutGuide_->superview() != root) {
        root->insertSubviewAtIndex(topLayoutGuide_, 0);
    }
    return topLayoutGuide_;
}

// Reaches the navigation item only once it exists; an item made later copies title_ when it is
// created.
void UIViewController::setTitle(std::string title) {
    title_ = std::move(title);
    if (navigationItem_) {
        navigationItem_->setTitle(title_);
    }
}

// Made on first ask, even through this const call, and given the current title.
std::shared_ptr<UINavigationItem> UIViewController::navigationItem() const {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<UINavigationItem>();
        navigationItem_->setTitle(title_);
    }
    return navigationItem_;
}

// Flexible width and height let the root view follow its superview's size when that superview
// autoresizes its subviews.
void UIViewController::loadView() {
    auto view = UIView::initWithFrame(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view);
}

// Null and the controller itself are ignored. Removing the child from any parent first keeps it in
// only one list and stops a duplicate when it is added again to the same parent; it then sits at
// the end. didMoveToParentViewController is not called here.
void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
    if (!child || child.get() == this) {
        return;
    }
    child->removeFromParentViewController();
    child->willMoveToParentViewController(self<UIViewController>());
    child->parentViewController_ = weakSelf<UIViewController>();
    childViewControllers_.push_back(child);
}

// erase_if removes every entry for this controller. The parent link is cleared before
// didMoveToParentViewController(nullptr), so that callback already sees no parent.
void UIViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) {
        return;
    }
    auto& siblings = parent->childViewControllers_;
    // The child lives through the call even when the parent held the last reference.
    auto keepAlive = self<UIViewController>();
    std::erase_if(siblings, [this](const auto& c) { return c.get() == this; });
    parentViewController_.reset();
    didMoveToParentViewController(nullptr);
}

// Children whose view is not loaded are skipped without loading it, as are children whose view is
// outside this controller's view. The order follows childViewControllers_.
std::vector<std::shared_ptr<UIViewController>>
UIViewController::visibleChildViewControllers() const {
    std::vector<std::shared_ptr<UIViewController>> visible;
    for (const auto& child : childViewControllers_) {
        if (view_ && child->isViewLoaded() && child->view_->isDescendantOfView(view_.get())) {
            visible.push_back(child);
        }
    }
    return visible;
}

// Runs one non-animated begin and end pair. A child appears only when its parent has appeared, and
// disappears only when it had itself appeared.
void UIViewController::rootViewDidMoveToWindow(bool inWindow) {
    // Containers (and windows, presentations) make their own appearance calls; only a
    // plain screen's children follow their views.
    auto parent = parentViewController();
    if (!parent || parent->isContainer()) {
        return;
    }
    if (inWindow && parent->isAppeared()) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    } else if (!inWindow && isAppeared()) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

// Starts from the parent, so a navigation controller is never its own result; the nearest one up
// the parent chain wins.
std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(parent)) {
            return navigation;
        }
    }
    return nullptr;
}

// A view inside a tree, including a presented view added straight to the window, leads to its
// superview; otherwise the chain goes to the parent controller, or to null.
std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
    if (view_ && view_->superview()) {
        return view_->superview();
    }
    return parentViewController();
}

// A second begin in the same direction is ignored, but an opposite begin is taken even
// mid-transition; cancelling a presentation relies on this. Appearing loads the view before
// viewWillAppear. Children are then told in the same direction, each guarding itself.
void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    if (isAppearing) {
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) {
            return;
        }
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        view();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) {
            return;
        }
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (const auto& child : visibleChildViewControllers()) {
        child->beginAppearanceTransition(isAppearing, animated);
    }
}

// The new size is built from the screen's sides: on a 375 by 667 screen, portrait gives (375, 667)
// and landscape gives (667, 375), whichever way the screen bounds are stored.
void UIViewController::notifyWillRotate(UIInterfaceOrientation orientation, double duration) {
    // Only screens whose views are in the window hear of the turn. One covered by a
    // full-screen presentation leaves the window when that presentation ends, and takes the
    // window's size when it shows again; until then (as in the turn a screen being presented
    // makes) it is still in the window and hears the turn too.
    if (isViewLoaded() && view_->window()) {
        willRotateToInterfaceOrientationDuration(orientation, duration);
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        const double shorter = std::min(screen.width, screen.height);
        const double longer = std::max(screen.width, screen.height);
        viewWillTransitionToSizeWithTransitionCoordinator(
            UIInterfaceOrientationIsPortrait(orientation) ? CGSizeMake(shorter, longer)
                                                          : CGSizeMake(longer, shorter));
        for (const auto& child : visibleChildViewControllers()) {
            child->notifyWillRotate(orientation, duration);
        }
    }
    // The presented controller is told even when this one's view is out of the window, since it
    // sits on top.
    if (presentedViewController_) {
        presentedViewController_->notifyWillRotate(orientation, duration);
    }
}

// Same gating as notifyWillRotate: screens in the window and their visible children first, then
// whatever this controller presents.
void UIViewController::notifyDidRotate(UIInterfaceOrientation fromOrientation) {
    if (isViewLoaded() && view_->window()) {
        didRotateFromInterfaceOrientation(fromOrientation);
        for (const auto& child : visibleChildViewControllers()) {
            child->notifyDidRotate(fromOrientation);
        }
    }
    if (presentedViewController_) {
        presentedViewController_->notifyDidRotate(fromOrientation);
    }
}

// The animated flag saved at the begin is passed to the did-callbacks. Each time a screen finishes
// appearing it is logged with its class name, when logsAsScreen allows. With no transition under
// way nothing happens, and children are left alone too.
void UIViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        if (logsAsScreen()) {
            EventLog::record("screen", className());
        }
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (const auto& child : visibleChildViewControllers()) {
        child->endAppearanceTransition();
    }
}

// Without animation the step runs before this call returns.
void UIViewController::afterTransition(bool animated, std::function<void()> step) {
    if (animated) {
        NSRunLoop::mainRunLoop().addTimer(kTransitionDuration, std::move(step));
    } else {
        step();
    }
}

// Nothing turns while the current orientation is supported. Otherwise the first supported
// orientation in the order portrait, upside down, landscape right, landscape left is chosen; a
// landscape-only screen shown in portrait turns to landscape right. A mask with none of them
// changes nothing.
void UIViewController::turnToAnOrientationOf(const UIViewController& controller) {
    auto application = UIApplication::sharedApplication();
    const unsigned supported = controller.supportedInterfaceOrientations();
    if (UIInterfaceOrientationMaskContains(supported, application->statusBarOrientation())) {
        return;
    }
    for (auto orientation :
         {UIInterfaceOrientation::Portrait, UIInterfaceOrientation::PortraitUpsideDown,
          UIInterfaceOrientation::LandscapeRight, UIInterfaceOrientation::LandscapeLeft}) {
        if (UIInterfaceOrientationMaskContains(supported, orientation)) {
            application->rotateToInterfaceOrientation(orientation);
            return;
        }
    }
}

// Null is ignored. A child forwards the call up, so the outermost container presents.
void UIViewController::presentViewControllerAnimatedCompletion(
    std::shared_ptr<UIViewController> controller, bool animated, std::function<void()> completion) {
    if (!controller) {
        return;
    }
    // A child presents through its outermost container, whose view is the window's.
    if (auto parent = parentViewController()) {
        parent->presentViewControllerAnimatedCompletion(std::move(controller), animated,
                                                        std::move(completion));
        return;
    }
    auto window = view_ ? view_->window() : nullptr;
    // The call is refused, with a warning and without running the completion, when this controller
    // already presents one, its view has no window, or the controller is already presented
    // elsewhere.
    if (presentedViewController_ || !window || controller->presentingViewController()) {
        NSLog("Warning: Attempt to present %@ on %@ whose view is not in the window hierarchy "
              "or which is already presenting",
              controller->className(), className());
        return;
    }
    // Linked before any appearance callback, so viewWillAppear on either side already sees the
    // presentation.
    presentedViewController_ = controller;
    controller->presentingViewController_ = weakSelf<UIViewController>();

    auto self = this->self<UIViewController>();
    // An animator is asked for only on animated presentations with a transitioning delegate; a
    // delegate that returns null falls back to the plain path.
    auto transitioning = animated ? controller->transitioningDelegate() : nullptr;
    auto animator =
        transitioning
            ? transitioning
                  ->animationControllerForPresentedControllerPresentingControllerSourceController(
                      controller, self, self)
            : nullptr;
    controller->beingPresented_ = true;
    // Loads the presented view if needed and sizes it to the window.
    auto presented = controller->view();
    presented->setFrame(window->bounds());
    std::shared_ptr<UIView> container;
    if (animator) {
        // The animation puts the presented view into the container itself.
        container = UIView::initWithFrame(window->bounds());
        window->addSubview(container);
    } else {
        window->addSubview(presented);
    }
    // Only a full-screen style hides the presenter; other styles leave its view in the window and
    // its appearance state unchanged.
    bool coversPresenter =
        controller->modalPresentationStyle() == UIModalPresentationStyle::FullScreen;
    // The presented screen begins appearing before the covered presenter begins disappearing, and
    // the interface turns only after that.
    controller->beginAppearanceTransition(true, animated);
    if (coversPresenter) {
        beginAppearanceTransition(false, animated);
        // Once the new screen's view is built and it is about to appear, it hears of the
        // turn as a screen on show.
        turnToAnOrientationOf(*controller);
    }
    if (!animator) {
        afterTransition(animated, [self, controller, coversPresenter, completion] {
            self->didPresent(controller, coversPresenter, completion);
        });
        return;
    }
    // The context is given the container, the presenter's and the presented controller's entries,
    // the animator and whether the transition is interactive; its completion settles the outcome.
    auto interaction = transitioning->interactionControllerForPresentation(animator);
    const CGRect bounds = window->bounds();
    auto context =
        UIViewControllerContextTransitioning::initWithContainerFromToAnimatorInteractiveCompletion(
            container, {self, bounds, bounds}, {controller, CGRectZero, bounds}, animator,
            interaction != nullptr,
            [self, controller, container, coversPresenter, completion](bool completed) {
                // The presented view leaves the container for the window; the container
                // goes with whatever the animation left in it.
                if (completed) {
                    if (auto window = container->window()) {
                        // The presented view is moved from wherever the animation left it to just
                        // above the container, so it stays in place when the container is removed.
                        window->insertSubviewAboveSubview(controller->view(), container);
                        controller->view()->setFrame(window->bounds());
                    }
                }
                container->removeFromSuperview();
                if (completed) {
                    self->didPresent(controller, coversPresenter, completion);
                } else {
                    // On cancel the presented view leaves the window and the presentation is
                    // undone.
                    controller->view()->removeFromSuperview();
                    self->didCancelPresentation(controller, coversPresenter);
                }
            });
    if (interaction) {
        interaction->startInteractiveTransition(context);
    } else {
        animator->animateTransition(context);
    }
}

// The covered presenter's view is removed, and its disappearance ended, only while this controller
// still presents the same one; a presentation replaced or dismissed in the meantime leaves the
// presenter on screen.
void UIViewController::didPresent(const std::shared_ptr<UIViewController>& controller,
                                  bool coversPresenter, const std::function<void()>& completion) {
    if (coversPresenter && presentedViewController_ == controller) {
        view_->removeFromSuperview();
        endAppearanceTransition();
    }
    controller->endAppearanceTransition();
    controller->beingPresented_ = false;
    if (completion) {
        completion();
    }
}

// Undoes the links only if they still point at this presentation. The presented controller runs a
// full disappear pair, which its mid-Appearing state allows, and a covered presenter reappears and
// turns back to an orientation it supports.
void UIViewController::didCancelPresentation(const std::shared_ptr<UIViewController>& controller,
                                             bool coversPresenter) {
    if (presentedViewController_ == controller) {
        presentedViewController_.reset();
        controller->presentingViewController_.reset();
    }
    controller->beingPresented_ = false;
    controller->beginAppearanceTransition(false, true);
    controller->endAppearanceTransition();
    if (coversPresenter) {
        beginAppearanceTransition(true, true);
        endAppearanceTransition();
        turnToAnOrientationOf(*this);
    }
}

// A presenter dismisses what it presents, and a presented controller asks its presenter. A child
// asks its parent. With none of these the completion simply runs at once.
void UIViewController::dismissViewControllerAnimatedCompletion(bool animated,
                                                               std::function<void()> completion) {
    if (presentedViewController_) {
        finishDismissal(animated, std::move(completion));
    } else if (auto presenting = presentingViewController()) {
        presenting->finishDismissal(animated, std::move(completion));
    } else if (auto parent = parentViewController()) {
        parent->dismissViewControllerAnimatedCompletion(animated, std::move(completion));
    } else if (completion) {
        completion();
    }
}

// Expects presentedViewController_ to be set, as both callers check. Anything the dismissed
// controller itself presents is dismissed first, without animation and without a completion.
void UIViewController::finishDismissal(bool animated, std::function<void()> completion) {
    auto controller = presentedViewController_;
    // Whatever the dismissed controller itself presents goes with it.
    if (controller->presentedViewController_) {
        controller->finishDismissal(false, nullptr);
    }
    auto window = controller->view()->window();
    bool coversPresenter =
        controller->modalPresentationStyle() == UIModalPresentationStyle::FullScreen;
    if (coversPresenter && window) {
        // The presenter returns under the controller that covered it.
        window->insertSubviewBelowSubview(view(), controller->view());
        view_->setFrame(window->bounds());
        beginAppearanceTransition(true, animated);
    }
    // The links are cleared before the timer or animation, so presentedViewController() is already
    // null during the did-callbacks.
    controller->beingDismissed_ = true;
    controller->beginAppearanceTransition(false, animated);
    presentedViewController_.reset();
    controller->presentingViewController_.reset();
    if (coversPresenter && window) {
        // The screen on show again may not stand in the orientation the one that went
        // turned the interface to.
        turnToAnOrientationOf(*this);
    }
    auto self = this->self<UIViewController>();
    // With no window there is no container to animate in, so the plain path is taken.
    auto transitioning = animated && window ? controller->transitioningDelegate() : nullptr;
    auto animator = transitioning
                        ? transitioning->animationControllerForDismissedController(controller)
                        : nullptr;
    if (!animator) {
        afterTransition(animated, [self, controller, coversPresenter, completion] {
            self->didDismiss(controller, coversPresenter, completion);
        });
        return;
    }
    // The animation moves both views into the container; the one uncovered comes back to
    // the window when it ends.
    const CGRect bounds = window->bounds();
    auto container = UIView::initWithFrame(bounds);
    // The container goes above the presented view, so the animation covers both views.
    window->insertSubviewAboveSubview(container, controller->view());
    // A covered presenter was just put back into the window; a non-covering presenter counts only
    // if its view has a window.
    const bool presenterInWindow = coversPresenter || view_->window();
    auto context =
        UIViewControllerContextTransitioning::initWithContainerFromToAnimatorInteractiveCompletion(
            container, {controller, bounds, CGRectZero}, {self, bounds, bounds}, animator, false,
            [self, controller, container, coversPresenter, presenterInWindow, completion](bool) {
                // The completed flag is ignored: a dismissal always finishes. Only a presenter
                // view the animation left in the container is moved back to the window, below the
                // container.
                if (presenterInWindow && self->view_->superview() == container) {
                    if (auto window = container->window()) {
                        window->insertSubviewBelowSubview(self->view_, container);
                        self->view_->setFrame(window->bounds());
                    }
                }
                container->removeFromSuperview();
                self->didDismiss(controller, coversPresenter, completion);
            });
    animator->animateTransition(context);
}

// The presented view leaves the window before its disappearance ends; the covered presenter's
// appearance ends after that, and the completion runs last.
void UIViewController::didDismiss(const std::shared_ptr<UIViewController>& controller,
                                  bool coversPresenter, const std::function<void()>& completion) {
    controller->view()->removeFromSuperview();
    controller->endAppearanceTransition();
    controller->beingDismissed_ = false;
    if (coversPresenter) {
        endAppearanceTransition();
    }
    if (completion) {
        completion();
    }
}

// Follows presented links to the top; a null root gives null.
std::shared_ptr<UIViewController>
UIViewController::topMostPresentedBy(std::shared_ptr<UIViewController> root) {
    while (root && root->presentedViewController_) {
        root = root->presentedViewController_;
    }
    return root;
}

// Null when the application has no delegate or the delegate no window.
std::shared_ptr<UIViewController> UIViewController::topMostPresentedInApplicationWindow() {
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    return topMostPresentedBy(window ? window->rootViewController() : nullptr);
}
