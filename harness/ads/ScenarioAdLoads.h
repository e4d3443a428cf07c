// The ad loads a scenario starts ("ad-load banner 320x50 UNIT", "ad-load interstitial
// UNIT", "ad-load reward UNIT", "ad-load search fluid UNIT QUERY", "ad-load native UNIT
// 1,2", "ad-load native-express 320x80 UNIT", and "ad-load zez-banner 320x50,300x250 UNIT",
// which ScenarioZEZBannerLoads plays): a banner or an interstitial loads through a banner view
// or an interstitial of its own, kept off screen, and is followed until its delegate hears how
// it ended; a native express ad loads through a native express view of its own, placed
// centred across the top of the top screen below the status bar, where it shows its ad; a rewarded
// video ad loads through an ad of its own, is shown over the key window's top screen once it
// arrives, and the start of its video
// ("ad: started UNIT reward") and the reward its page grants are written to the program's account
// ("ad: reward UNIT: AMOUNT TYPE"); a search banner (of a size, or fluid: growing with its ads) is
// placed across the top of the top screen, as an application places one above its results, and asks
// for ads for the query; a native ad (content "1", app-install "2") loads through an ad loader of
// its own and, once it arrives, is laid out in the engine's native ad view on a plain screen over
// the top one (ScenarioNativeAdScreen), where the engine records its impression. A scenario checks
// at its end that none is still under way (a rewarded ad's, a search banner's or a native ad's load
// ends when it arrives or fails). A banner's or an interstitial's mediation answer is mediated by
// the format (its networks' attempts are "ad:" lines). Main thread only.
#pragma once

#include "ads/formats/public/ZADAdSizeDelegate.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/formats/public/ZADInterstitialDelegate.h"
#include "ads/formats/public/ZADNativeAppInstallAdLoaderDelegate.h"
#include "ads/formats/public/ZADNativeContentAdLoaderDelegate.h"
#include "ads/formats/public/ZADNativeExpressAdViewDelegate.h"
#include "ads/formats/public/ZADRewardBasedVideoAdDelegate.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/CGGeometry.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ScenarioNativeAdScreen;
class ZADAdLoader;
class ZADInterstitial;
class ZADRewardBasedVideoAd;
class ZADSearchBannerView;

inline constexpr const char* ScenarioAdLoadsErrorDomain = "ScenarioAdLoadsErrorDomain";

class ScenarioAdLoads : public NSObject,
                        public ZADRewardBasedVideoAdDelegate,
                        public ZADBannerViewDelegate,
                        public ZADAdSizeDelegate,
                        public ZADInterstitialDelegate,
                        public ZADNativeAppInstallAdLoaderDelegate,
                        public ZADNativeContentAdLoaderDelegate,
                        public ZADNativeExpressAdViewDelegate {
    NS_OBJECT(ScenarioAdLoads)
public:
    static constexpr const char* kUsage =
        "ad-load banner WxH AD_UNIT|interstitial AD_UNIT|reward AD_UNIT|native AD_UNIT TYPES|"
        "native-express WxH AD_UNIT|zez-banner WxH,WxH AD_UNIT, or ad-load search WxH|fluid "
        "AD_UNIT QUERY [ADS]";

    static std::shared_ptr<ScenarioAdLoads> sharedInstance();
    static void resetForTesting();

    // Whether the words are a format ("banner WxH" or "native-express WxH", sides of 1 to
    // 10000 points, or "interstitial" or "reward") followed by an ad unit, "search", a size (WxH or
    // "fluid"), an ad unit, a query and for "fluid" the number of ads its page asks for (1 to
    // 10, if given), or "native", an ad unit and its native ad types ("1,2");
    // the error says what is wrong.
    static ErrorOr<void> checkArguments(const std::vector<std::string>& arguments);
    // Starts one load with a new ad object; an error for words checkArguments refuses.
    ErrorOr<void> startLoad(const std::vector<std::string>& arguments);
    // An error naming every load that has not ended.
    ErrorOr<void> checkEveryLoadEnded() const;

    // A banner's or an interstitial's load ends; the engine has logged how.
    void interstitialDidReceiveAd(ZADInterstitial& interstitial) override;
    void interstitialDidFailToReceiveAdWithError(ZADInterstitial& interstitial,
                                                 const std::shared_ptr<NSError>& error) override;

    void rewardBasedVideoAdDidReceiveAd(ZADRewardBasedVideoAd& ad) override;
    void rewardBasedVideoAdDidFailToLoadWithError(ZADRewardBasedVideoAd& ad,
                                                  const std::shared_ptr<NSError>& error) override;
    void rewardBasedVideoAdDidStartPlaying(ZADRewardBasedVideoAd& ad) override;
    void
    rewardBasedVideoAdDidRewardUserWithReward(ZADRewardBasedVideoAd& ad,
                                              const std::shared_ptr<ZADAdReward>& reward) override;

    // A search banner's news: an "ad: received UNIT search" or "ad: failed UNIT search"
    // line, and an "ad: search UNIT height H" line each time its ads ask for another height
    // (20 of them a banner, then one line saying the rest are not logged); the banner takes
    // every height. A plain banner's load just ends: the engine has logged how.
    void adViewDidReceiveAd(ZADBannerView& bannerView) override;
    void adViewDidFailToReceiveAdWithError(ZADBannerView& bannerView,
                                           const std::shared_ptr<NSError>& error) override;
    void adViewWillChangeAdSizeTo(ZADBannerView& bannerView, ZADAdSize size) override;
    // A native express ad's load ends; the engine has logged how.
    void nativeExpressAdViewDidReceiveAd(ZADNativeExpressAdView& adView) override;
    void
    nativeExpressAdViewDidFailToReceiveAdWithError(ZADNativeExpressAdView& adView,
                                                   const std::shared_ptr<NSError>& error) override;
    void adLoaderDidFailToReceiveAdWithError(ZADAdLoader& adLoader,
                                             const std::shared_ptr<NSError>& error) override;
    void adLoaderDidReceiveNativeAppInstallAd(
        ZADAdLoader& adLoader, const std::shared_ptr<ZADNativeAppInstallAd>& nativeAd) override;
    void
    adLoaderDidReceiveNativeContentAd(ZADAdLoader& adLoader,
                                      const std::shared_ptr<ZADNativeContentAd>& nativeAd) override;

private:
    ScenarioAdLoads() = default;

    void startNativeLoad(const std::string& adUnit, const std::vector<std::string>& adTypes);
    void nativeAdArrived(ZADAdLoader& adLoader, const std::string& kind,
                         const std::string& headline);
    // Made and shown on the first native ad.
    const std::shared_ptr<ScenarioNativeAdScreen>& nativeAdScreen();

    ErrorOr<void> startSearchLoad(const std::vector<std::string>& arguments);
    ErrorOr<void> startNativeExpressLoad(CGSize size, const std::string& adUnit);
    // Keeps `load` for the run, as a screen keeps its ad, and counts it running until its
    // delegate hears how it ended; `name` says which it is in the end check.
    void started(std::shared_ptr<NSObject> load, std::string name);
    void loadEnded(const NSObject& load);

    // Every ad object started, in order; and those whose load has not ended, with their names.
    std::vector<std::shared_ptr<NSObject>> loads_;
    std::vector<std::pair<const NSObject*, std::string>> running_;
    std::shared_ptr<ScenarioNativeAdScreen> nativeAdScreen_;
    // Each search banner's last logged height and how many heights it has logged.
    std::map<const ZADBannerView*, std::pair<std::optional<CGFloat>, int>> searchHeights_;
};
