#include "ads/formats/ZADFormatsClasses.h"

#include "ads/formats/ZADAdViewController.h"
#include "ads/formats/ZADBannerView.h"
#include "ads/formats/ZADDynamicHeightSearchBannerView.h"
#include "ads/formats/ZADInterstitial.h"
#include "ads/formats/ZADMAdNetworkConnectorNativeExpressAd.h"
#include "ads/formats/ZADNativeExpressAdView.h"
#include "ads/formats/ZADRewardBasedVideoAd.h"
#include "ads/formats/ZADSearchBannerView.h"
#include "ads/formats/ZEZBannerView.h"
#include "ads/formats/ZEZCustomRenderedAd.h"
#include "ads/formats/ZEZInterstitial.h"
#include "platform/base/ClassRegistry.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

void registerAdsFormatsClasses() {
    ClassRegistry::shared().add<ZADBannerView, UIView>();
    ClassRegistry::shared().add<ZADInterstitial, NSObject>();
    ClassRegistry::shared().add<ZADRewardBasedVideoAd, NSObject>();
    ClassRegistry::shared().add<ZADNativeExpressAdView, UIView>();
    ClassRegistry::shared().add<ZADSearchBannerView, ZADBannerView>();
    ClassRegistry::shared().add<ZADDynamicHeightSearchBannerView, UIView>();
    ClassRegistry::shared().add<ZADAdViewController, UIViewController>();
    ClassRegistry::shared().add<ZEZBannerView, ZADBannerView>();
    ClassRegistry::shared().add<ZEZCustomRenderedAd, NSObject>();
    ClassRegistry::shared().add<ZEZInterstitial, ZADInterstitial>();
    ClassRegistry::shared().add<ZADMAdNetworkConnectorNativeExpressAd, ZADMAdNetworkConnector>();
}
