#include "ads/formats/ZADFormatsClasses.h"

#include "ads/formats/ZADBannerView.h"
#include "ads/formats/ZADDynamicHeightSearchBannerView.h"
#include "ads/formats/ZADInterstitial.h"
#include "ads/formats/ZADNativeExpressAdView.h"
#include "ads/formats/ZADRewardBasedVideoAd.h"
#include "ads/formats/ZADSearchBannerView.h"
#include "platform/base/ClassRegistry.h"
#include "platform/uikit/UIView.h"

void registerAdsFormatsClasses() {
    ClassRegistry::shared().add<ZADBannerView, UIView>();
    ClassRegistry::shared().add<ZADInterstitial, NSObject>();
    ClassRegistry::shared().add<ZADRewardBasedVideoAd, NSObject>();
    ClassRegistry::shared().add<ZADNativeExpressAdView, UIView>();
    ClassRegistry::shared().add<ZADSearchBannerView, ZADBannerView>();
    ClassRegistry::shared().add<ZADDynamicHeightSearchBannerView, UIView>();
}
