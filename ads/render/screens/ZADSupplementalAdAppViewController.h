// The full-screen web app a banner opens beside itself: a screen with an ad view of its own,
// which tells its own page and the banner's page that the ad is expanded while it is up, and
// the banner's page that it is back to its default state once it goes. Its own page, a rich-
// media creative's second page, hears all an expanded banner's page knows (screen, features,
// state, size and places) before it hears it is ready, and when it is seen. Main thread.
#pragma once

#include "ads/render/screens/ZADAdAppViewController.h"

#include <memory>

class ZADSupplementalAdAppViewController : public ZADAdAppViewController {
    NS_OBJECT(ZADSupplementalAdAppViewController)
public:
    static std::shared_ptr<ZADSupplementalAdAppViewController> init() {
        auto controller = make<ZADSupplementalAdAppViewController>();
        controller->setUpWithAdView(nullptr);
        return controller;
    }

protected:
    ZADSupplementalAdAppViewController() = default;

    void finishAppearing() override;
    void finishDismissal() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // The page of the banner that opened this screen; null without one.
    std::shared_ptr<ZADAdView> bannerAdView() const;

    // Whether the banner's page was told the ad is expanded and not yet that it is back.
    bool bannerToldExpanded_ = false;
};
