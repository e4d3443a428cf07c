// The full-screen web app a banner opens beside itself: a screen with an ad view of its own,
// which tells its own page and the banner's page that the ad is expanded while it is up, and
// the banner's page that it is back to its default state once it goes. Its own page, a rich-
// media creative's second page, hears all an expanded banner's page knows (screen, features,
// state, size and places) before it hears it is ready, and when it is seen. A page that
// fails its first load, or has not loaded kPageLoadDeadline seconds after the screen put it
// in, never shows: the screen goes (the banner's page back to "default") and the banner's
// page hears an "expand" error, never a blank screen. Main thread.
#pragma once

#include "ads/render/screens/ZADAdAppViewController.h"

#include <memory>
#include <string>

class ZADSupplementalAdAppViewController : public ZADAdAppViewController {
    NS_OBJECT(ZADSupplementalAdAppViewController)
public:
    // As long as a banner's page has to load.
    static constexpr double kPageLoadDeadline = 30;

    static std::shared_ptr<ZADSupplementalAdAppViewController> init() {
        auto controller = make<ZADSupplementalAdAppViewController>();
        controller->setUpWithAdView(nullptr);
        return controller;
    }

protected:
    ZADSupplementalAdAppViewController() = default;

    void configureView() override;
    void pageDidFailLoadWithError(const NSError& error) override;
    void finishAppearing() override;
    void finishDismissal() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // The page of the banner that opened this screen; null without one.
    std::shared_ptr<ZADAdView> bannerAdView() const;
    // The page that never loaded: the banner's page hears why, and the screen goes.
    void failToShowPage(const std::string& reason);

    // Whether the banner's page was told the ad is expanded and not yet that it is back.
    bool bannerToldExpanded_ = false;
    bool failedToShowPage_ = false;
};
