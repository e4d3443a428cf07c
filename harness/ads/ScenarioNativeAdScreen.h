// The plain screen a scenario shows its native ads on, as an application lays them out:
// each ad in the engine's native ad view of its kind, with labels and pictures of the
// app's own for its assets registered with the view (the app-install ad on top, with its
// star rating, the content ad below), centred across the screen, so that the engine's
// badge, taps and impression work as in an app. Main thread.
#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <string>

class ZADNativeAppInstallAd;
class ZADNativeContentAd;
class ZADNativeAppInstallAdView;
class ZADNativeContentAdView;

class ScenarioNativeAdScreen : public UIViewController {
    NS_OBJECT(ScenarioNativeAdScreen)
public:
    // Each ad view's size, its top on the screen, and the call to action's frame in the
    // app-install ad's view: on a screen 375 points wide its centre is 287.5,170.
    static constexpr CGSize kAdSize{300, 160};
    static constexpr double kAppInstallTop = 40;
    static constexpr double kContentTop = 220;
    static constexpr CGRect kCallToActionFrame{{210, 112}, {80, 36}};

    // The rating as stars out of five, a whole star for each whole point and an open one
    // for each point short of five, then the number ("★★★★☆ 4.5"); empty for none (0 or
    // less), and held to five.
    static std::string starRatingText(double rating);

    static std::shared_ptr<ScenarioNativeAdScreen> init();
    static std::shared_ptr<ScenarioNativeAdScreen> alloc() { return init(); }

    // Lays the ad out in its place, in place of one shown before.
    void showAppInstallAd(const std::shared_ptr<ZADNativeAppInstallAd>& ad);
    void showContentAd(const std::shared_ptr<ZADNativeContentAd>& ad);

    std::shared_ptr<ZADNativeAppInstallAdView> appInstallView() const { return appInstallView_; }
    std::shared_ptr<ZADNativeContentAdView> contentView() const { return contentView_; }

protected:
    ScenarioNativeAdScreen() = default;

private:
    // An ad view's frame at `top`, centred across the screen.
    CGRect adFrameAtTop(double top);

    std::shared_ptr<ZADNativeAppInstallAdView> appInstallView_;
    std::shared_ptr<ZADNativeContentAdView> contentView_;
};
