// The interstitial's screen: an ad app screen showing its slot's ad view. While up it keeps
// the interstitial (its slot's placement) alive, tells the page "onshow" once it is up and
// "onhide" as it goes, and lets go of the ad view once down. In split screen, a window
// that shrinks below the ad by more than the ad's cropped-content threshold closes it.
// Main thread.
#pragma once

#include "ads/render/screens/ZADAdAppViewController.h"

class ZADSlotControl;

class ZADInterstitialViewController : public ZADAdAppViewController {
    NS_OBJECT(ZADInterstitialViewController)
public:
    static std::shared_ptr<ZADInterstitialViewController>
    initWithSlotAdView(const std::shared_ptr<ZADSlotControl>& slot,
                       const std::shared_ptr<ZADAdView>& adView);

    // Nothing without a placement to keep.
    bool presentFromViewControllerCompletion(const std::shared_ptr<UIViewController>& from,
                                             std::function<void()> completion) override;
    void relinquishScreenWithCompletion(std::function<void()> completion) override;
    void viewWillTransitionToSizeWithTransitionCoordinator(const CGSize& size) override;
    // The slot loaded the page before this screen existed: loaded while the slot holds a
    // valid ad.
    bool isLoaded() const override;
    const std::shared_ptr<NSObject>& placement() const { return placement_; }
    // The slot the screen shows, as its interstitial holds it (the screen's base is given the
    // slot as the rendering layer sees it).
    void setSlotControl(const std::shared_ptr<ZADSlotControl>& slot);

protected:
    ZADInterstitialViewController() = default;
    void finishAppearing() override;
    void finishDismissal() override;

private:
    std::weak_ptr<ZADSlotControl> slotControl_;
    std::shared_ptr<NSObject> placement_;
};
