/*
 * Shows a screen without modal presentation by adding a square, touch-transparent pivot view to
 * the window and placing the screen's view inside a crop view sized to the application frame.
 * Presenting needs a live presented controller and a window. It wraps a rise-from-below animation
 * in the screen's appearance calls, then listens for status-bar orientation changes and for the
 * slot's banner leaving its window. Dismissal stops both observers, fades the view out, removes it
 * and ends the appearance transition before calling the completion. Observers are also removed
 * before each composition and in the destructor, so at most one of each is registered.
 */
#include "ads/render/overlays/ZADTransparentOverlayPresenter.h"

#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/adview/ZADUnclickableView.h"
#include "ads/render/screens/ZADViewController.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADDevice.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>

namespace {
long statusBarOrientation() {
    return static_cast<long>(UIApplication::sharedApplication()->statusBarOrientation());
}
} // namespace

std::shared_ptr<ZADTransparentOverlayPresenter> ZADTransparentOverlayPresenter::init() {
    auto presenter = make<ZADTransparentOverlayPresenter>();
    presenter->makeViews();
    return presenter;
}

void ZADTransparentOverlayPresenter::makeViews() {
    const CGRect portrait = ZADDevice::sharedInstance()->standardizedPortraitScreenBounds();
    // The pivot is a square with the screen's longer side, so the application frame of either
    // orientation fits inside it; for example, a 390x844 screen gives an 844x844 pivot.
    const double side = std::max(portrait.size.width, portrait.size.height);
    pivotView_ = ZADUnclickableView::initWithFrame(CGRectMake(0, 0, side, side));
    // Its frame is set on each presentation and on each orientation change.
    cropView_ = ZADUnclickableView::initWithFrame(CGRectZero);
}

ZADTransparentOverlayPresenter::~ZADTransparentOverlayPresenter() {
    removeObservers();
    pivotView_->removeFromSuperview();
}

CGRect ZADTransparentOverlayPresenter::frameWithSizeCenteredInFrame(const CGSize& size,
                                                                    const CGRect& frame) {
    // Insets by half the size difference on each axis, and a negative difference grows the
    // rectangle: size 100x100 in frame 0,0,80,80 gives -10,-10,100,100.
    return CGRectInset(frame, (frame.size.width - size.width) / 2,
                       (frame.size.height - size.height) / 2);
}

CGAffineTransform ZADTransparentOverlayPresenter::transformForOrientation(long) {
    return CGAffineTransformIdentity;
}

CGRect ZADTransparentOverlayPresenter::pivotedApplicationFrameForOrientation(long) const {
    return frameWithSizeCenteredInFrame(
        ZADDevice::sharedInstance()->standardizedOrientedApplicationFrame().size,
        pivotView_->bounds());
}

std::shared_ptr<UIWindow> ZADTransparentOverlayPresenter::windowForPresentation(
    const std::shared_ptr<UIViewController>& from) {
    auto window = from && from->isViewLoaded() ? from->view()->window() : nullptr;
    return window ? window : ZADApplication::sharedInstance()->mainWindow();
}

std::shared_ptr<UIViewController> ZADTransparentOverlayPresenter::presentationViewController() {
    auto window = windowForPresentation(presentedViewController());
    return UIViewController::topMostPresentedBy(window ? window->rootViewController() : nullptr);
}

bool ZADTransparentOverlayPresenter::presentFromViewControllerCompletion(
    const std::shared_ptr<UIViewController>& from, std::function<void()> completion) {
    auto window = windowForPresentation(from);
    // Fails before any view is touched when there is no window or the weakly held screen is gone.
    if (!window || !presentedViewController()) {
        return false;
    }
    // No platform presentation tells the screen it appears: the presenter does, as a
    // container would.
    auto screen = presentedViewController();
    // Paired with endAppearanceTransition in the block run after the entrance animation; that
    // block holds the screen strongly until then.
    screen->beginAppearanceTransition(true, true);
    window->addSubview(pivotView_);
    composeTransparentInterstitialViewsForPresentation();
    animateTransparentInterstitialPresentationWithCompletionHandler(
        [screen, completion = std::move(completion)] {
            screen->endAppearanceTransition();
            if (completion) {
                completion();
            }
        });
    return true;
}

void ZADTransparentOverlayPresenter::composeTransparentInterstitialViewsForPresentation() {
    auto screen = presentedViewController();
    auto presented = screen->view();
    presented->setBackgroundColor(UIColor::clearColor());
    // Centred on the application frame, while the pivot's bounds keep the square size set in
    // makeViews.
    pivotView_->setFrame(frameWithSizeCenteredInFrame(pivotView_->bounds().size,
                                                      UIScreen::mainScreen()->applicationFrame()));
    pivotView_->setOpaque(false);
    pivotView_->setBackgroundColor(UIColor::clearColor());
    const long orientation = statusBarOrientation();
    cropView_->setFrame(pivotedApplicationFrameForOrientation(orientation));
    // The screen's view fills the crop view and follows its size through the autoresizing mask
    // when the orientation changes.
    presented->setFrame(cropView_->bounds());
    presented->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                   UIViewAutoresizingFlexibleHeight);
    pivotView_->addSubview(cropView_);
    cropView_->addSubview(presented);
    pivotView_->setTransform(transformForOrientation(orientation));
    screen->viewChangedToOrientation(orientation);

    // Drops observers left from an earlier presentation so that composing twice does not register
    // them twice.
    removeObservers();
    auto center = NSNotificationCenter::defaultCenter();
    orientationChangeListener_ = center->addObserverForNameObjectQueueUsingBlock(
        UIApplicationDidChangeStatusBarOrientationNotification, nullptr, nullptr,
        weakAction(self<ZADTransparentOverlayPresenter>(),
                   &ZADTransparentOverlayPresenter::updateTransparentInterstitialOrientation));
    // Without a slot, nothing dismisses the screen automatically when the banner leaves.
    if (auto slot = screen->slot()) {
        placementDisappearanceObserver_ = center->addObserverForNameObjectQueueUsingBlock(
            ZADSlotDidLeaveWindowNotification, slot->notificationObject(),
            dispatch_get_main_queue(),
            [weakScreen = screen->weakSelf<ZADViewController>()](const NSNotification&) {
                auto screen = weakScreen.lock();
                // Relinquishes only while the screen's view is still in a window, so a screen
                // already taken down ignores the notification.
                if (screen && screen->isViewLoaded() && screen->view()->window()) {
                    screen->relinquishScreenWithCompletion(nullptr);
                }
            });
    }
}

void ZADTransparentOverlayPresenter::updateTransparentInterstitialOrientation() {
    const CGRect applicationFrame = UIScreen::mainScreen()->applicationFrame();
    const long orientation = statusBarOrientation();
    // Computed before the animation so the block applies the values of the orientation in effect
    // now.
    const CGRect pivoted = pivotedApplicationFrameForOrientation(orientation);
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        UIApplication::sharedApplication()->statusBarOrientationAnimationDuration(), 0, 0,
        [&] {
            cropView_->setFrame(pivoted);
            pivotView_->setCenter(
                CGPointMake(CGRectGetMidX(applicationFrame), CGRectGetMidY(applicationFrame)));
            pivotView_->setTransform(transformForOrientation(orientation));
        },
        [weak = weakSelf<ZADTransparentOverlayPresenter>(), orientation](bool) {
            auto self = weak.lock();
            auto screen = self ? self->presentedViewController() : nullptr;
            if (screen) {
                screen->viewChangedToOrientation(orientation);
            }
        });
}

void ZADTransparentOverlayPresenter::
    animateTransparentInterstitialPresentationWithCompletionHandler(
        std::function<void()> completion) {
    // The pivot starts one application-frame height below its composed centre and animates back up
    // to it.
    const double rise = UIScreen::mainScreen()->applicationFrame().size.height;
    CGPoint center = pivotView_->center();
    pivotView_->setCenter(CGPointMake(center.x, center.y + rise));
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        kEntranceDuration, 0, 0, [&] { pivotView_->setCenter(center); },
        [completion = std::move(completion)](bool) {
            if (completion) {
                completion();
            }
        });
}

void ZADTransparentOverlayPresenter::dismissWithCompletionHandler(
    std::function<void()> completion) {
    // Observers go first, so a banner-leaving notification during the fade does not start a second
    // relinquish.
    removeObservers();
    auto screen = presentedViewController();
    // The view is used only if it is already loaded; an unloaded screen is dismissed without
    // touching it.
    auto presented = screen && screen->isViewLoaded() ? screen->view() : nullptr;
    if (screen) {
        screen->beginAppearanceTransition(false, true);
    }
    auto takeDown = [weak = weakSelf<ZADTransparentOverlayPresenter>(), screen, presented,
                     completion = std::move(completion)](bool) {
        // The pivot is removed only if the presenter still exists, but the screen's view is
        // removed in any case.
        if (auto self = weak.lock()) {
            self->pivotView_->removeFromSuperview();
        }
        if (presented) {
            presented->removeFromSuperview();
        }
        if (screen) {
            screen->endAppearanceTransition();
        }
        // The completion runs last, after the view is gone and the disappearance transition has
        // ended.
        if (completion) {
            completion();
        }
    };
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        kFadeOutDuration, 0, 0,
        [&] {
            if (presented) {
                presented->setAlpha(0);
            }
        },
        std::move(takeDown));
}

void ZADTransparentOverlayPresenter::removeObservers() {
    auto center = NSNotificationCenter::defaultCenter();
    // Each token is removed and reset, so a later call, as from both dismissal and the destructor,
    // finds nothing to remove.
    for (auto* token : {&orientationChangeListener_, &placementDisappearanceObserver_}) {
        if (*token) {
            center->removeObserver(*token);
            token->reset();
        }
    }
}
