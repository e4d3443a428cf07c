// What a custom banner event tells the engine about its ad (the custom-events adapter is
// its delegate). Main thread.
#pragma once

#include <memory>

class NSError;
class UIView;
class UIViewController;
class ZADCustomEventBanner;

class ZADCustomEventBannerDelegate {
public:
    virtual ~ZADCustomEventBannerDelegate() = default;

    virtual void customEventBannerDidReceiveAd(ZADCustomEventBanner&,
                                               const std::shared_ptr<UIView>&) {}
    virtual void customEventBannerDidFailAd(ZADCustomEventBanner&,
                                            const std::shared_ptr<NSError>&) {}
    virtual void customEventBannerWasClicked(ZADCustomEventBanner&) {}
    virtual void customEventBannerClickDidOccurInAd(ZADCustomEventBanner&,
                                                    const std::shared_ptr<UIView>&) {}
    virtual void customEventBannerWillPresentModal(ZADCustomEventBanner&) {}
    virtual void customEventBannerWillDismissModal(ZADCustomEventBanner&) {}
    virtual void customEventBannerDidDismissModal(ZADCustomEventBanner&) {}
    virtual void customEventBannerWillLeaveApplication(ZADCustomEventBanner&) {}
    // The controller a banner presents its full-screen content from.
    virtual std::shared_ptr<UIViewController> viewControllerForPresentingModalView() const {
        return nullptr;
    }
};
