/*
 * Registers every format class and the connector of native express views, eleven entries, each
 * under its base class, in the shared class registry.
 */
#include "ads/formats/ZADFormatsClasses.h"

#include "ads/formats/native/ZADMAdNetworkConnectorNativeExpressAd.h"
#include "ads/formats/public/ZADAdViewController.h"
#include "ads/formats/public/ZADBannerView.h"
#include "ads/formats/public/ZADDynamicHeightSearchBannerView.h"
#include "ads/formats/public/ZADInterstitial.h"
#include "ads/formats/public/ZADNativeExpressAdView.h"
#include "ads/formats/public/ZADRewardBasedVideoAd.h"
#include "ads/formats/public/ZADSearchBannerView.h"
#include "ads/formats/public/ZEZBannerView.h"
#include "ads/formats/public/ZEZCustomRenderedAd.h"
#include "ads/formats/public/ZEZInterstitial.h"
#include "platform/base/ClassRegistry.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

void registerAdsFormatsClasses() {
    ClassRegistry::shared().add<ZADBannerView, UIView>();
    ClassRegistry::shared().add<ZADInterstitial, NSObject>();
    ClassRegistry::shared().add<ZADRewardBasedVideoAd, NSObject>();
    ClassRegistry::shared().add<ZADNativeExpressAdView, UIView>();
    // The search banner registers under the banner view, while the dynamic-height search banner
    // registers directly under UIView.
    ClassRegistry::shared().add<ZADSearchBannerView, ZADBannerView>();
    ClassRegistry::shared().add<ZADDynamicHeightSearchBannerView, UIView>();
    ClassRegistry::shared().add<ZADAdViewController, UIViewController>();
    ClassRegistry::shared().add<ZEZBannerView, ZADBannerView>();
    ClassRegistry::shared().add<ZEZCustomRenderedAd, NSObject>();
    ClassRegistry::shared().add<ZEZInterstitial, ZADInterstitial>();
    // Registered under the mediation layer's connector base, not a view or NSObject.
    ClassRegistry::shared().add<ZADMAdNetworkConnectorNativeExpressAd, ZADMAdNetworkConnector>();
}
