/*
 * Runs the swipe-to-store-sheet feature for one slot. A scheduler samples where the ad view sits
 * on the main queue and posts "onAdVisible" to the page whenever the sample changes. Once enabled,
 * a pan recogniser on the slot's swipe view presents a store product sheet through an overlay
 * proxy, with the percent-driven controller as the sheet's transitioning delegate. While that
 * presentation lasts, strongSlotForSwipeToViewController_ holds the slot, which blocks both new
 * pans and sampling; endPresentation releases it. The page hears each ending through postToPage,
 * with the configuration's metadata.
 */
#include "ads/render/transitions/ZADSwipeToViewControllerPresenter.h"

#include "ads/base/ZADScheduler.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADSDKCoreController.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSwipeToViewControllerConfigurations.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/overlays/ZADOverlayProxy.h"
#include "ads/render/screens/UIViewController+ZADPresentation.h"
#include "ads/render/transitions/ZADPercentDrivenUserInteractionAnimationController.h"
#include "ads/render/transitions/ZADViewControllerFullScreenSwipeAnimation.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADSDKCoreRectDictionary.h"
#include "platform/foundation/EventLog.h"
#include "platform/storekit/SKStoreProductViewController.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>

std::shared_ptr<ZADSwipeToViewControllerPresenter>
ZADSwipeToViewControllerPresenter::initWithSlot(const std::shared_ptr<ZADSlotAdViewEvents>& slot) {
    auto presenter = make<ZADSwipeToViewControllerPresenter>();
    presenter->slot_ = slot;
    return presenter;
}

ZADSwipeToViewControllerPresenter::~ZADSwipeToViewControllerPresenter() {
    // The owner's view keeps no gesture of a slot that is gone.
    if (swipeGestureRecognizer_) {
        if (auto view = swipeGestureRecognizer_->view()) {
            view->removeGestureRecognizer(swipeGestureRecognizer_);
        }
    }
    if (swipeToViewControllerChecker_) {
        swipeToViewControllerChecker_->stop();
    }
}

std::shared_ptr<ZADSwipeToViewControllerConfigurations>
ZADSwipeToViewControllerPresenter::configurations() const {
    auto slot = slot_.lock();
    // Null when the slot is gone, it has no ad, or the ad has no configurations.
    const auto& ad = slot ? slot->ad() : nullptr;
    return ad ? ad->swipeToViewControllerConfigurations() : nullptr;
}

// The sampler.

void ZADSwipeToViewControllerPresenter::scheduleSwipeToViewControllerChecker() {
    // Only one checker exists at a time; later calls do nothing.
    if (swipeToViewControllerChecker_) {
        return;
    }
    // The controller's interval is raised to kMinimumSamplingInterval whenever it is lower.
    const double interval =
        std::max(ZADSDKCoreController::sharedInstance()->swipeToViewSamplingInterval(),
                 kMinimumSamplingInterval);
    swipeToViewControllerChecker_ = ZADScheduler::initWithInterval(interval);
    // The task holds this presenter weakly, so the sampler does not keep it alive.
    swipeToViewControllerCheckerTaskID_ =
        swipeToViewControllerChecker_->taskIDScheduledOnQueueBlock(
            dispatch_get_main_queue(), weakCall(weakSelf<ZADSwipeToViewControllerPresenter>(),
                                                [](ZADSwipeToViewControllerPresenter& self) {
                                                    self.canEnableSwipeToViewController();
                                                }));
    swipeToViewControllerChecker_->start();
}

void ZADSwipeToViewControllerPresenter::unscheduleSwipeToViewControllerChecker() {
    // Moving the checker out makes a second unschedule do nothing and lets a later schedule build
    // a fresh checker.
    if (auto checker = std::move(swipeToViewControllerChecker_)) {
        checker->unscheduleTaskWithID(swipeToViewControllerCheckerTaskID_);
        checker->stop();
    }
}

std::optional<PlistValue::Dictionary> ZADSwipeToViewControllerPresenter::visibleParameters() const {
    auto slot = slot_.lock();
    auto view = slot && slot->adView() ? slot->adView()->view() : nullptr;
    if (!view) {
        return std::nullopt;
    }
    bool scrollable = false;
    // Only ancestors are checked, not the view itself, and the walk stops at the first
    // UIScrollView.
    for (auto ancestor = view->superview(); ancestor && !scrollable;
         ancestor = ancestor->superview()) {
        scrollable = dynamic_cast<UIScrollView*>(ancestor.get()) != nullptr;
    }
    return PlistValue::Dictionary{
        {"creativeFrame",
         ZADSDKCoreRectDictionaryFromCGRect(view->convertRectToView(view->bounds(), nullptr))},
        {"deviceFrame",
         ZADSDKCoreRectDictionaryFromCGRect(UIScreen::mainScreen()->applicationFrame())},
        {"deviceOrientation",
         ZADDevice::sharedInstance()->orientationLandscape() ? "landscape" : "portrait"},
        {"anySuperViewScrollable", scrollable ? "1" : "0"},
    };
}

void ZADSwipeToViewControllerPresenter::canEnableSwipeToViewController() {
    auto slot = slot_.lock();
    // No sampling while a sheet presentation holds the slot.
    if (!slot || !slot->ad() || !slot->ad()->swipeToViewControllerConfigurations() ||
        strongSlotForSwipeToViewController_) {
        return;
    }
    auto parameters = visibleParameters();
    // An unchanged sample is not posted again. A still banner posts once, and scrolling it changes
    // creativeFrame and posts anew.
    if (!parameters || parameters == savedParamsForCheckingSwipeToViewController_) {
        return;
    }
    savedParamsForCheckingSwipeToViewController_ = parameters;
    // adView() is non-null here, because visibleParameters returns a value only when there is an
    // ad view.
    slot->adView()->postJSNotificationUserInfo("onAdVisible", parameters);
}

// The gesture.

void ZADSwipeToViewControllerPresenter::setUpAnimationControllerOnce() {
    // Later enables reuse the same animation, controller and recogniser, only reconfiguring them.
    if (swipeToViewControllerAnimationControllerInitialized_) {
        return;
    }
    swipeToViewControllerAnimationControllerInitialized_ = true;
    animation_ = ZADViewControllerFullScreenSwipeAnimation::init();
    animationController_ =
        ZADPercentDrivenUserInteractionAnimationController::initWithAnimation(animation_);
    swipeGestureRecognizer_ = UIPanGestureRecognizer::initWithTargetAction(
        weakSelf<ZADSwipeToViewControllerPresenter>(),
        weakAction(self<ZADSwipeToViewControllerPresenter>(),
                   &ZADSwipeToViewControllerPresenter::handlePanGesture));
}

void ZADSwipeToViewControllerPresenter::enableSwipeToViewController() {
    auto slot = slot_.lock();
    auto view = slot ? slot->swipeToViewControllerView() : nullptr;
    auto configurations = this->configurations();
    // The owner's root controller is looked for when a pan begins: a banner's page may well
    // load before its owner names one.
    if (!view || !configurations) {
        return;
    }
    setUpAnimationControllerOnce();
    view->addGestureRecognizer(swipeGestureRecognizer_);
    swipeToViewControllerEnabled_ = true;
    animationController_->setDelegate(weakSelf<ZADSwipeToViewControllerPresenter>());
    // Each ad's own length, not only the first one's.
    animation_->setTransitionDuration(configurations->swipeAnimationTransitionDuration());
    animation_->setDirection(configurations->swipeDirection());
    // Without draggability the animation gets no draggable view.
    animation_->setDraggableView(configurations->isAdDraggable() ? view : nullptr);
    // A finger that lands before this finds nothing to swipe; the page's say-so comes after
    // its ad counts as shown, so a driver waits for this line, not for the impression.
    EventLog::record("ad", "swipe enabled " + slot->adUnitID());
}

void ZADSwipeToViewControllerPresenter::disableSwipeToViewController() {
    if (!swipeToViewControllerEnabled_) {
        return;
    }
    // Clearing the saved sample makes the first sample after a re-enable post even if it is
    // unchanged.
    savedParamsForCheckingSwipeToViewController_.reset();
    swipeToViewControllerEnabled_ = false;
    // Off its view the recogniser gets no touches, so it reaches this object no more.
    if (auto view = swipeGestureRecognizer_->view()) {
        view->removeGestureRecognizer(swipeGestureRecognizer_);
    }
}

bool ZADSwipeToViewControllerPresenter::shouldProcessTouchInView(const CGPoint& point,
                                                                 const UIView& view) const {
    auto configurations = this->configurations();
    if (!configurations || !configurations->swipeableRectangles()) {
        return false;
    }
    // The window point is converted into the swipe view's coordinates, where the rectangles lie.
    // For example, a view at window (0, 100) turns a touch at (50, 150) into (50, 50), inside a
    // rectangle at (0, 0, 100, 100). With no rectangles, this returns false.
    const CGPoint inView = view.convertPointFromView(point, nullptr);
    const auto& rectangles = *configurations->swipeableRectangles();
    return std::any_of(rectangles.begin(), rectangles.end(), [&](const CGRect& rectangle) {
        return CGRectContainsPoint(rectangle, inView);
    });
}

void ZADSwipeToViewControllerPresenter::handlePanGesture(UIGestureRecognizer& recognizer) {
    auto& pan = static_cast<UIPanGestureRecognizer&>(recognizer);
    switch (pan.state()) {
    case UIGestureRecognizerState::Began: {
        // One presentation at a time: a pan beginning while one still runs (or is being
        // undone) is not the swipe's, nor is any later state of that pan.
        ignoringPan_ = strongSlotForSwipeToViewController_ != nullptr;
        if (ignoringPan_) {
            return;
        }
        auto slot = slot_.lock();
        auto view = slot ? slot->swipeToViewControllerView() : nullptr;
        const CGPoint touch = pan.locationInView(nullptr);
        if (!view || !shouldProcessTouchInView(touch, *view)) {
            // Cancels the pan; its cancellation enables it again.
            pan.setEnabled(false);
            return;
        }
        // This start height becomes y0 for the animation controller's progress.
        animation_->setStartY(touch.y);
        // The owner's root controller may be one never shown: the screen on show then.
        auto root = ZADPresentation::zad_viewControllerToPresentFrom(slot->rootViewController());
        auto productID = configurations()->swipeableInAppStoreProductID();
        // Without a root or a product ID nothing is presented. The Began state still reaches the
        // animation controller, which cancels, and the delegate path posts "canceled" to the page.
        if (root && productID) {
            // The slot is held before presenting, so pans and sampling are blocked from this point
            // on.
            strongSlotForSwipeToViewController_ = slot;
            loadStoreProductViewController(*productID);
            auto proxy =
                ZADOverlayProxy::initWithViewController(swipeableStoreProductViewController_);
            proxy->setSlot(slot);
            // After the break, this same Began reaches the animation controller. A presentation it
            // drives is left alone; otherwise the controller cancels and the delegate hears of it.
            proxy->presentFromViewControllerCompletion(root, nullptr);
        }
        break;
    }
    case UIGestureRecognizerState::Cancelled:
        pan.setEnabled(true);
        // A pan cancelled under a presentation it drives must not leave the sheet half-way.
        if (ignoringPan_ || !animationController_->isInteracting()) {
            return;
        }
        break;
    default:
        if (ignoringPan_) {
            return;
        }
        break;
    }
    animationController_->handlePanGesture(pan);
}

void ZADSwipeToViewControllerPresenter::loadStoreProductViewController(
    const std::string& productID) {
    auto sheet = SKStoreProductViewController::init();
    // With no completion, the sheet is presented whether or not its product has loaded.
    sheet->loadProductWithParametersCompletionBlock(
        {{SKStoreProductParameterITunesItemIdentifier, productID}}, nullptr);
    sheet->setDelegate(weakSelf<ZADSwipeToViewControllerPresenter>());
    // This makes the sheet's presentation use the swipe animation and the pan-driven interaction.
    sheet->setTransitioningDelegate(animationController_);
    sheet->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
    swipeableStoreProductViewController_ = std::move(sheet);
}

// How it ends.

void ZADSwipeToViewControllerPresenter::dropStoreProductViewController() {
    const auto& sheet = swipeableStoreProductViewController_;
    if (sheet && sheet->presentingViewController() && !sheet->isBeingPresented()) {
        swipeableStoreProductViewController_.reset();
    }
}

void ZADSwipeToViewControllerPresenter::postToPage(const char* name) const {
    auto slot = slot_.lock();
    auto configurations = this->configurations();
    // Nothing is posted without a slot, its ad view, or configurations.
    if (slot && slot->adView() && configurations) {
        slot->adView()->postJSNotificationUserInfo(name,
                                                   configurations->swipeEventCreativeMetadata());
    }
}

void ZADSwipeToViewControllerPresenter::endPresentation() {
    swipeableStoreProductViewController_.reset();
    // The last hold on the slot, and so on this object, may go here: the caller keeps it.
    strongSlotForSwipeToViewController_.reset();
}

void ZADSwipeToViewControllerPresenter::productViewControllerDidFinish(
    SKStoreProductViewController& viewController) {
    // endPresentation may drop the last hold on the slot and so on this object; this local keeps
    // it alive to the end.
    auto keep = self<ZADSwipeToViewControllerPresenter>();
    auto sheet = viewController.self<SKStoreProductViewController>();
    // A sheet behind a proxy is relinquished, which takes it out of the intermission; one without
    // a proxy is dismissed by its presenting controller.
    if (auto proxy = ZADOverlayProxy::overlayProxyForViewController(sheet)) {
        proxy->relinquishScreenWithCompletion(nullptr);
    } else if (auto presenting = sheet->presentingViewController()) {
        presenting->dismissViewControllerAnimatedCompletion(true, nullptr);
    }
    // The page hears of it while the slot is still held, before endPresentation.
    postToPage("onSwipeToViewControllerDismissed");
    endPresentation();
}

void ZADSwipeToViewControllerPresenter::animationControllerDidFinishAnimationTransition(
    ZADPercentDrivenUserInteractionAnimationController&) {
    // The sheet stays up and the slot stays held until productViewControllerDidFinish.
    postToPage("onSwipeableViewControllerPresentationFinished");
}

void ZADSwipeToViewControllerPresenter::animationControllerDidCancelAnimationTransition(
    ZADPercentDrivenUserInteractionAnimationController&) {
    // endPresentation below may release this object's last owner; the local keeps it alive.
    auto keep = self<ZADSwipeToViewControllerPresenter>();
    postToPage("onSwipeableViewControllerPresentationCanceled");
    // The sheet never came (or was undone): its proxy leaves the slot's intermission.
    if (swipeableStoreProductViewController_) {
        if (auto proxy = ZADOverlayProxy::overlayProxyForViewController(
                swipeableStoreProductViewController_)) {
            proxy->relinquishScreenWithCompletion(nullptr);
        }
    }
    endPresentation();
}
