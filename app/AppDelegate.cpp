/*
 * Sets up the app at two moments. initialize fills the shared RZCommonConfig with the app's
 * identifiers and ad unit ids, then hands the advertising controller its callbacks. The launch
 * method seeds default settings and shows the main screen inside a navigation controller.
 */
#include "app/AppDelegate.h"

#include "app/MainViewController.h"
#include "app/RZCommonConfig.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "services/advertise/CVAdvertiseController.h"

void AppDelegate::initialize() {
    RZCommonConfig::shareInstance()->setAdTestDevices(
        {"5f0c7e2a9d4b41e8a3c6f1b2d7e09a45", "b81e4d6f2a7c40953e1d8f6a2c5b7e90"});
    RZCommonConfig::shareInstance()->setLiteAppId("1187402256");
    RZCommonConfig::shareInstance()->setProAppId("1187402671");
    RZCommonConfig::shareInstance()->setFadebackEmail("feedback@mixphotos.example");
    RZCommonConfig::shareInstance()->setArtistId("1187400013");
    RZCommonConfig::shareInstance()->setShouldShowMoreAppsInSettings(true);
    RZCommonConfig::shareInstance()->setVazerBannerAdID("pub-5830192746418207/3012784561");
    RZCommonConfig::shareInstance()->setVazerInterstitialAdID("pub-5830192746418207/4489517203");
    RZCommonConfig::shareInstance()->setVazerNativeExpressAdID("pub-5830192746418207/5966249845");
    RZCommonConfig::shareInstance()->initRateAppConfig();
    // Each callback reads the shared configuration when it is called rather than holding a copy,
    // so a later change to an id there reaches the advertising controller.
    CVAdvertiseController::configure(
        {[] { return RZCommonConfig::shareInstance()->vazerBannerAdID(); },
         [] { return RZCommonConfig::shareInstance()->vazerInterstitialAdID(); },
         [] { return RZCommonConfig::shareInstance()->vazerNativeExpressAdID(); },
         [] { return RZCommonConfig::shareInstance()->proAppId(); },
         [] { RZCommonConfig::shareInstance()->gotoBuyProVersion(); }});
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication&,
                                                           const PlistValue::Dictionary&) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Defaults are written only when the key is absent, so a background the user chose survives
    // the next launch; a first launch stores "0" and "nothing".
    if (defaults->objectForKey(kBackGrandSelectedKey).isNull()) {
        defaults->setObjectForKey("0", kBackGrandSelectedKey);
        defaults->synchronizeInBackground();
    }
    if (defaults->objectForKey(kBackImageSelectedKey).isNull()) {
        defaults->setObjectForKey("nothing", kBackImageSelectedKey);
    }
    // The window fills the main screen's bounds, and the navigation controller's root is a new
    // main screen.
    window_ = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    auto navigation =
        UINavigationController::initWithRootViewController(MainViewController::init());
    window_->setRootViewController(navigation);
    window_->makeKeyAndVisible();
    return true;
}
