// The plain screen a scenario shows its native ads on, as an application lays them out:
// each ad in the engine's native ad view of its kind, with labels and pictures of the
// app's own for its assets registered with the view (the app-install ad on top, the
// content ad below), so that the engine's badge, taps and impression work as in an app.
// The call to action of the app-install ad is centred on kAppInstallCallToActionCentre,
// in the screen's (and the window's) points. Main thread.
#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIViewController.h"

#include <memory>

class ZADNativeAppInstallAd;
class ZADNativeContentAd;
class ZADNativeAppInstallAdView;
class ZADNativeContentAdView;

class ScenarioNativeAdScreen : public UIViewController {
    NS_OBJECT(ScenarioNativeAdScreen)
public:
    static constexpr CGRect kAppInstallFrame{{10, 40}, {300, 160}};
    static constexpr CGRect kContentFrame{{10, 220}, {300, 160}};
    static constexpr CGRect kCallToActionFrame{{210, 112}, {80, 36}};
    static constexpr CGPoint kAppInstallCallToActionCentre{
        kAppInstallFrame.origin.x + kCallToActionFrame.origin.x + kCallToActionFrame.size.width / 2,
        kAppInstallFrame.origin.y + kCallToActionFrame.origin.y +
            kCallToActionFrame.size.height / 2};

    static std::shared_ptr<ScenarioNativeAdScreen> init();
    static std::shared_ptr<ScenarioNativeAdScreen> alloc() { return init(); }

    // Lays the ad out in its place, in place of one shown before.
    void showAppInstallAd(const std::shared_ptr<ZADNativeAppInstallAd>& ad);
    void showContentAd(const std::shared_ptr<ZADNativeContentAd>& ad);

protected:
    ScenarioNativeAdScreen() = default;

private:
    std::shared_ptr<ZADNativeAppInstallAdView> appInstallView_;
    std::shared_ptr<ZADNativeContentAdView> contentView_;
};
