// What a banner view tells its application: an ad arrived or did not, a full-screen view
// of the ad comes and goes, the user leaves the application from the ad. Every method is
// optional: the empty body is a delegate that does not listen. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

class NSError;
class NSObject;
class ZADBannerView;

class ZADBannerViewDelegate {
public:
    virtual ~ZADBannerViewDelegate() = default;
    virtual void adViewDidReceiveAd(ZADBannerView& bannerView) {}
    virtual void adViewDidFailToReceiveAdWithError(ZADBannerView& bannerView,
                                                   const std::shared_ptr<NSError>& error) {}
    virtual void adViewWillPresentScreen(ZADBannerView& bannerView) {}
    virtual void adViewWillDismissScreen(ZADBannerView& bannerView) {}
    virtual void adViewDidDismissScreen(ZADBannerView& bannerView) {}
    virtual void adViewWillLeaveApplication(ZADBannerView& bannerView) {}
    // Whether the ad may change the application's audio session to the category; no
    // answer lets it. Asked on whatever thread the ad asks.
    virtual std::optional<bool> adShouldChangeAudioSessionToCategory(NSObject& ad,
                                                                     const std::string& category) {
        return std::nullopt;
    }
};
