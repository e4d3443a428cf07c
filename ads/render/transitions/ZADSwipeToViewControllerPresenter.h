// A slot's swipe to a full-screen view controller: while an ad with swipe settings is
// shown, a sampler tells the ad's page where the ad stands ("onAdVisible", only when that
// changed); once the page switches the swipe on, a pan gesture on the owner's swipe view
// that starts inside one of the ad's swipeable rectangles brings the advertised app's store
// sheet in under the finger (the interactive swipe transition), and the page hears how the
// presentation ended and when the sheet was closed, each time with the creative's
// metadata. While a presentation runs the slot is held by this object, so that an owner
// letting go of the slot meanwhile does not end it half-way; the hold ends with the
// presentation (cancelled) or the sheet (closed).
//
// The sampler and the gesture end with the next ad. A cancelled presentation leaves the
// slot's intermission too, so the other slots do not wait for a sheet that never came.
// Main thread.
#pragma once

#include "ads/core/ZADSlotSwipeToViewController.h"
#include "ads/render/transitions/ZADPercentDrivenUserInteractionAnimationControllerDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/storekit/SKStoreProductViewControllerDelegate.h"

#include <memory>
#include <optional>

class SKStoreProductViewController;
class UIGestureRecognizer;
class UIPanGestureRecognizer;
class UIView;
class ZADPercentDrivenUserInteractionAnimationController;
class ZADScheduler;
class ZADSlotAdViewEvents;
class ZADSwipeToViewControllerConfigurations;
class ZADViewControllerFullScreenSwipeAnimation;

class ZADSwipeToViewControllerPresenter
    : public NSObject,
      public ZADSlotSwipeToViewController,
      public SKStoreProductViewControllerDelegate,
      public ZADPercentDrivenUserInteractionAnimationControllerDelegate {
    NS_OBJECT(ZADSwipeToViewControllerPresenter)
public:
    // A sampling interval the engine's settings do not give (or give as zero) is this.
    static constexpr double kMinimumSamplingInterval = 0.1;

    static std::shared_ptr<ZADSwipeToViewControllerPresenter>
    initWithSlot(const std::shared_ptr<ZADSlotAdViewEvents>& slot);
    ~ZADSwipeToViewControllerPresenter() override;

    void scheduleSwipeToViewControllerChecker() override;
    void unscheduleSwipeToViewControllerChecker() override;
    void enableSwipeToViewController() override;
    void disableSwipeToViewController() override;
    bool swipeToViewControllerEnabled() const override { return swipeToViewControllerEnabled_; }
    // A sheet still coming in (or being undone) stays until its transition ends: undoing it
    // gives the screen back through it.
    void dropStoreProductViewController() override;

    // One sample: the ad's geometry to its page when it changed.
    void canEnableSwipeToViewController();
    void handlePanGesture(UIGestureRecognizer& recognizer);
    // Whether a touch at `point` (window coordinates) lies in a swipeable rectangle of `view`.
    bool shouldProcessTouchInView(const CGPoint& point, const UIView& view) const;

    void productViewControllerDidFinish(SKStoreProductViewController& viewController) override;
    void animationControllerDidFinishAnimationTransition(
        ZADPercentDrivenUserInteractionAnimationController& controller) override;
    void animationControllerDidCancelAnimationTransition(
        ZADPercentDrivenUserInteractionAnimationController& controller) override;

    const std::shared_ptr<ZADScheduler>& swipeToViewControllerChecker() const {
        return swipeToViewControllerChecker_;
    }
    const std::optional<PlistValue::Dictionary>&
    savedParamsForCheckingSwipeToViewController() const {
        return savedParamsForCheckingSwipeToViewController_;
    }
    const std::shared_ptr<ZADViewControllerFullScreenSwipeAnimation>& animation() const {
        return animation_;
    }
    const std::shared_ptr<ZADPercentDrivenUserInteractionAnimationController>&
    animationController() const {
        return animationController_;
    }
    const std::shared_ptr<UIPanGestureRecognizer>& swipeGestureRecognizer() const {
        return swipeGestureRecognizer_;
    }
    const std::shared_ptr<SKStoreProductViewController>&
    swipeableStoreProductViewController() const {
        return swipeableStoreProductViewController_;
    }
    bool isHoldingSlot() const { return strongSlotForSwipeToViewController_ != nullptr; }

private:
    ZADSwipeToViewControllerPresenter() = default;

    // The current ad's settings with the page's choices, or null without an ad or without
    // settings in its response (then the swipe is never switched on).
    std::shared_ptr<ZADSwipeToViewControllerConfigurations> configurations() const;
    void setUpAnimationControllerOnce();
    // The store sheet of the configured product, wired to this object and the transition.
    void loadStoreProductViewController(const std::string& productID);
    // The geometry the page hears of.
    std::optional<PlistValue::Dictionary> visibleParameters() const;
    void postToPage(const char* name) const;
    // The presentation is over: the sheet and the hold on the slot go.
    void endPresentation();

    std::weak_ptr<ZADSlotAdViewEvents> slot_;
    std::shared_ptr<ZADScheduler> swipeToViewControllerChecker_;
    long swipeToViewControllerCheckerTaskID_ = 0;
    std::optional<PlistValue::Dictionary> savedParamsForCheckingSwipeToViewController_;
    bool swipeToViewControllerEnabled_ = false;
    bool swipeToViewControllerAnimationControllerInitialized_ = false;
    std::shared_ptr<ZADViewControllerFullScreenSwipeAnimation> animation_;
    std::shared_ptr<ZADPercentDrivenUserInteractionAnimationController> animationController_;
    std::shared_ptr<UIPanGestureRecognizer> swipeGestureRecognizer_;
    std::shared_ptr<SKStoreProductViewController> swipeableStoreProductViewController_;
    std::shared_ptr<ZADSlotAdViewEvents> strongSlotForSwipeToViewController_;
    // The current pan began while a presentation ran: none of it drives the transition.
    bool ignoringPan_ = false;
};
