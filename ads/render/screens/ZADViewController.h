// The base of every screen an ad puts over the whole application (the ad app screen, the
// interstitial's, the in-app browser). It never presents itself: its presenter does (the
// modal presenter unless another is set). While up it owns itself and takes part in its
// slot's intermission, so the slot, the other slots and the application hear that an ad
// covers the screen; when it has gone the intermission hears it left, whatever took it
// down (its own relinquish, or a plain platform dismissal). When it is destroyed, the
// moment the screen went away is written into the ad's statistics, timing the landing page
// from its click.
//
// A presentation the platform refuses (the presenting screen is not on show) leaves the
// intermission at once: no slot waits for a screen that never came.
//
// Main thread.
#pragma once

#include "ads/render/overlays/ZADIntermitting.h"
#include "platform/uikit/UIViewController.h"

#include <functional>
#include <memory>

class ZADOverlayPresenting;
class ZADSlotAdViewEvents;

class ZADViewController : public UIViewController, public ZADIntermitting {
    NS_OBJECT(ZADViewController)
public:
    static std::shared_ptr<ZADViewController> init();
    ~ZADViewController() override;

    // Puts the screen up from `from`; the completion runs once it is up. False when it did
    // not go up: no screen to present from (logged), a presenter that is not ready, or a
    // refusal of the platform.
    virtual bool presentFromViewControllerCompletion(const std::shared_ptr<UIViewController>& from,
                                                     std::function<void()> completion);
    // Takes the screen down; the completion runs once it is down. Close buttons and the
    // foreground return end here.
    void relinquishScreenWithCompletion(std::function<void()> completion) override;
    bool shouldDismissOnApplicationEnteringForeground() override { return true; }
    // Presenters call it after they turned the screen; subclasses act on it.
    virtual void viewChangedToOrientation(long orientation) {}

    // Screens over the ad go through the presenter's presentation controller.
    void presentViewControllerAnimatedCompletion(std::shared_ptr<UIViewController> controller,
                                                 bool animated,
                                                 std::function<void()> completion) override;
    void dismissViewControllerAnimatedCompletion(bool animated,
                                                 std::function<void()> completion) override;

    // Orientations: 30 (all) at first. The first setter ignores 0.
    unsigned supportedInterfaceOrientations() const override { return supportedOrientations_; }
    void setSupportedOrientations(unsigned mask);
    void setSupportedInterfaceOrientations(unsigned mask) { supportedOrientations_ = mask; }
    bool prefersStatusBarHidden() const override { return true; }

    std::shared_ptr<ZADIntermission> intermission() const override { return intermission_; }
    std::shared_ptr<ZADSlotAdViewEvents> slot() const { return slot_.lock(); }
    virtual void setSlot(std::weak_ptr<ZADSlotAdViewEvents> slot) { slot_ = std::move(slot); }
    const std::shared_ptr<ZADOverlayPresenting>& presenter() const { return presenter_; }
    // Also makes this the presenter's screen.
    void setPresenter(std::shared_ptr<ZADOverlayPresenting> presenter);
    bool ownsItself() const { return retainCycle_ != nullptr; }
    // Lets go of every screen that still owns itself, as a fresh process has none: one a test
    // left up would keep its ad, page and web process for the rest of the run.
    static void resetForTesting();
    void setDismissalCompletion(std::function<void()> completion) {
        dismissalCompletion_ = std::move(completion);
    }

protected:
    ZADViewController() = default;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The screen is up: touches on again.
    virtual void finishAppearing();
    // The screen is down: the intermission hears it left; the dismissal completion runs once.
    virtual void finishDismissal();
    void addToCurrentIntermission();

private:
    // "tlanding_page_load_dismiss" and the click's round trip in the ad's statistics.
    void recordDismissal();

    std::shared_ptr<ZADIntermission> intermission_;
    unsigned supportedOrientations_ = 30;
    std::weak_ptr<ZADSlotAdViewEvents> slot_;
    std::shared_ptr<ZADViewController> retainCycle_;
    std::shared_ptr<ZADOverlayPresenting> presenter_;
    std::function<void()> dismissalCompletion_;
};
