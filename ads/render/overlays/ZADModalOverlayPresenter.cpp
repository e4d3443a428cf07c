/*
 * Presents an ad's full-screen screen modally from a given screen and dismisses it only while it
 * is still that screen's presented screen. The status bar is hidden on presenting and again on
 * each foreground return, through an observer that lives from presenting until dismissal or
 * failure. An orientation update takes one of two routes. In the first, an invisible screen is
 * presented and dismissed so the platform rotates. In the second, the root view is resized and
 * turned by a transform. Both routes report the resulting orientation back to the screen.
 */
#include "ads/render/overlays/ZADModalOverlayPresenter.h"

#include "ads/render/ZADOrientationFunctions.h"
#include "ads/render/overlays/ZADIntermission.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "ads/signals/ZADDevice.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/CGAffineTransform.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/WeakAction.h"

#include <numbers>

ZADModalOverlayPresenter::~ZADModalOverlayPresenter() {
    // Drops the foreground observer, if any, that presenting registered.
    stopObservingForeground();
}

std::shared_ptr<UIViewController> ZADModalOverlayPresenter::presentationViewController() {
    return presentedViewController();
}

bool ZADModalOverlayPresenter::presentFromViewControllerCompletion(
    const std::shared_ptr<UIViewController>& from, std::function<void()> completion) {
    auto screen = presentedViewController();
    if (!from || !screen) {
        return false;
    }
    auto application = UIApplication::sharedApplication();
    // Recorded before the bar is hidden so that a failed presentation can restore it.
    const bool statusBarWasHidden = application->isStatusBarHidden();
    hideStatusBar();
    // A repeated presentation replaces the earlier observer instead of adding a second one.
    stopObservingForeground();
    appForegroundObserver_ =
        NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            UIApplicationWillEnterForegroundNotification, nullptr, nullptr,
            weakAction(self<ZADModalOverlayPresenter>(), &ZADModalOverlayPresenter::hideStatusBar));
    from->presentViewControllerAnimatedCompletion(screen, true, std::move(completion));
    // The platform refuses a presentation from a screen that is not on show, or that
    // shows another already; nothing went up then.
    if (screen->presentingViewController()) {
        return true;
    }
    // Nothing went up, so the foreground observer is removed as well.
    stopObservingForeground();
    // The screen's intermission puts the status bar back as it ends; without one, nothing
    // else would.
    if (!screen->intermission()) {
        application->setStatusBarHidden(statusBarWasHidden);
    }
    return false;
}

void ZADModalOverlayPresenter::hideStatusBar() {
    auto screen = presentedViewController();
    // Only a full-screen presentation hides the bar; other styles leave it as it is.
    if (!screen || screen->modalPresentationStyle() != UIModalPresentationStyle::FullScreen) {
        return;
    }
    if (auto intermission = screen->intermission()) {
        // The intermission hears of it first, so that it restores the bar when it ends.
        intermission->participantWillOverrideStatusBarVisibility(screen);
    }
    UIApplication::sharedApplication()->setStatusBarHidden(true);
}

void ZADModalOverlayPresenter::dismissWithCompletionHandler(std::function<void()> completion) {
    stopObservingForeground();
    auto screen = presentedViewController();
    auto presenting = screen ? screen->presentingViewController() : nullptr;
    // Dismisses only if the screen is still the one presented there. If the platform already took
    // it down, the completion runs at once so the caller still continues.
    if (presenting && presenting->presentedViewController() == screen) {
        presenting->dismissViewControllerAnimatedCompletion(true, std::move(completion));
    } else if (completion) {
        completion();
    }
}

void ZADModalOverlayPresenter::stopObservingForeground() {
    if (appForegroundObserver_) {
        NSNotificationCenter::defaultCenter()->removeObserver(appForegroundObserver_);
        appForegroundObserver_.reset();
    }
}

void ZADModalOverlayPresenter::setNeedsUpdateOrientation() {
    auto screen = std::dynamic_pointer_cast<ZADAdAppViewController>(presentedViewController());
    // Nothing to do when the screen is not up or asks for no orientation (mask 0).
    if (!screen || !screen->presentingViewController() || screen->adOrientations() == 0) {
        return;
    }
    if (ZADViewControllerOnlySupportsApplicationOrientation()) {
        updateViewControllerOrientation(*screen);
    } else {
        forceUpdateViewControllerOrientation(*screen);
    }
}

void ZADModalOverlayPresenter::updateViewControllerOrientation(ZADAdAppViewController& screen) {
    const unsigned mask = screen.adOrientations();
    screen.setSupportedInterfaceOrientations(mask);
    // The status bar's orientation is used as the interface's current orientation.
    const auto current =
        static_cast<long>(UIApplication::sharedApplication()->statusBarOrientation());
    // The device here always stands as the interface does, so a mask without the
    // interface's orientation cannot be met by turning to the device's either: the
    // platform is made to rotate by a screen presented and dismissed at once.
    if (ZADOrientationMaskContainsOrientation(mask, current)) {
        // Already met: the supported orientations are set and no rotation is needed.
        return;
    }
    // Runs on a later main-queue turn; the screen is held weakly and may be gone by then.
    dispatch_async(
        dispatch_get_main_queue(), [weak = screen.weakSelf<ZADAdAppViewController>(), mask] {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // The rotator carries the slot and the wished mask, and is invisible at alpha 0.
            auto rotator = ZADViewController::init();
            rotator->setSlot(screen->slot());
            rotator->setSupportedInterfaceOrientations(mask);
            rotator->view()->setAlpha(0);
            // The dismissal waits for the presentation to complete and then for one more
            // main-queue turn.
            screen->presentViewControllerAnimatedCompletion(rotator, false, [weak] {
                dispatch_async(dispatch_get_main_queue(), [weak] {
                    auto screen = weak.lock();
                    if (!screen) {
                        return;
                    }
                    screen->dismissViewControllerAnimatedCompletion(false, [weak] {
                        if (auto screen = weak.lock()) {
                            // Reports the orientation the platform settled on after the rotator
                            // left.
                            screen->viewChangedToOrientation(static_cast<long>(
                                UIApplication::sharedApplication()->statusBarOrientation()));
                        }
                    });
                });
            });
        });
}

void ZADModalOverlayPresenter::forceUpdateViewControllerOrientation(
    ZADAdAppViewController& screen) {
    const unsigned mask = screen.adOrientations();
    if (mask == 0) {
        return;
    }
    const auto status =
        static_cast<long>(UIApplication::sharedApplication()->statusBarOrientation());
    const unsigned long statusBit = ZADOrientationMaskFromInterfaceOrientation(status);
    unsigned long family = 0;
    // With both families in the mask, the screen supports 30 and the family is 30. Otherwise the
    // screen supports only the current status bit, and the family is 24 if the mask shares a bit
    // with 24, else 6. For example, mask 2 gives family 6.
    if (ZADOrientationMaskHasPortraitAndLandscape(mask)) {
        screen.setSupportedInterfaceOrientations(30);
        family = 30;
    } else {
        screen.setSupportedInterfaceOrientations(static_cast<unsigned>(statusBit));
        family = (mask & 24) != 0 ? 24 : 6;
    }
    auto device = ZADDevice::sharedInstance();
    CGRect bounds{};
    long forced = 0;
    int quarterTurns = 0;
    // If the current orientation lies in the family, the bounds stay as oriented now. Otherwise
    // the branches pick the turn: portrait becomes LandscapeRight with one quarter turn,
    // LandscapeLeft becomes Portrait with one, and LandscapeRight becomes Portrait with three.
    if ((statusBit & family) != 0) {
        bounds = device->standardizedOrientedScreenBounds();
    } else if (UIInterfaceOrientationIsPortrait(static_cast<UIInterfaceOrientation>(status))) {
        bounds = device->standardizedLandscapeScreenBounds();
        forced = static_cast<long>(UIInterfaceOrientation::LandscapeRight);
        quarterTurns = 1;
    } else if (status == static_cast<long>(UIInterfaceOrientation::LandscapeLeft)) {
        bounds = device->standardizedPortraitScreenBounds();
        forced = static_cast<long>(UIInterfaceOrientation::Portrait);
        quarterTurns = 1;
    } else if (status == static_cast<long>(UIInterfaceOrientation::LandscapeRight)) {
        bounds = device->standardizedPortraitScreenBounds();
        forced = static_cast<long>(UIInterfaceOrientation::Portrait);
        quarterTurns = 3;
    } else {
        // Any other status orientation leaves the view untransformed.
        return;
    }
    screen.setForcedAdOrientation(forced);
    auto root = screen.view();
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        screen.orientationUpdateAnimationDuration(), 0, 0,
        [&] {
            // The frame is set under the identity transform, since UIKit's frame is undefined
            // under a rotation.
            root->setTransform(CGAffineTransformIdentity);
            root->setFrame(bounds);
            if (quarterTurns == 0) {
                return;
            }
            const double w = root->frame().size.width;
            const double h = root->frame().size.height;
            CGAffineTransform transform = root->transform();
            // An odd turn swaps width and height on screen, so the center moves by w/2 - h/2. For
            // example, w 568 and h 320 shift it 124 left and 124 down before the rotation.
            if (quarterTurns % 2 == 1) {
                transform = CGAffineTransformTranslate(transform, -(w / 2 - h / 2), w / 2 - h / 2);
            }
            // One quarter turn rotates by π/2 and three rotate by 3π/2.
            transform = CGAffineTransformRotate(transform, quarterTurns * std::numbers::pi / 2);
            root->setTransform(transform);
            root->setNeedsLayout();
        },
        nullptr);
    // The forced orientation is reported right away, without waiting for the animation to finish.
    screen.viewChangedToOrientation(screen.forcedAdOrientation());
}
