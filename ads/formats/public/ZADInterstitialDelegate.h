// What an interstitial tells its application: an ad arrived or did not, its screen comes
// and goes (or could not come), the user clicked it or leaves the application from it.
// Every method is optional: the empty body is a delegate that does not listen. Main
// thread, except the click, told on the thread that reports it.
#pragma once

#include <memory>
#include <optional>
#include <string>

class NSError;
class NSObject;
class ZADInterstitial;

class ZADInterstitialDelegate {
public:
    virtual ~ZADInterstitialDelegate() = default;
    virtual void interstitialDidReceiveAd(ZADInterstitial& interstitial) {}
    virtual void interstitialDidFailToReceiveAdWithError(ZADInterstitial& interstitial,
                                                         const std::shared_ptr<NSError>& error) {}
    virtual void interstitialWillPresentScreen(ZADInterstitial& interstitial) {}
    // The screen could not go up; nothing was shown.
    virtual void interstitialDidFailToPresentScreen(ZADInterstitial& interstitial) {}
    virtual void interstitialWillDismissScreen(ZADInterstitial& interstitial) {}
    virtual void interstitialDidDismissScreen(ZADInterstitial& interstitial) {}
    virtual void interstitialWillLeaveApplication(ZADInterstitial& interstitial) {}
    virtual void interstitialDidReceiveAdClick(ZADInterstitial& interstitial) {}
    // Whether the ad may change the application's audio session to the category; no
    // answer lets it.
    virtual std::optional<bool> adShouldChangeAudioSessionToCategory(NSObject& ad,
                                                                     const std::string& category) {
        return std::nullopt;
    }
};
