// The engine's own network as a mediated network: for each request it makes one of the
// engine's public ad objects (a banner, an interstitial, an ad loader for a native or a
// native express ad, or for the reward ad's waterfall a private reward-based video ad),
// loads it with a request rebuilt from the connector's facts and the entry's publisher id
// as ad unit, listens as its delegate and turns every callback into its connector's call.
// It does no ad work of its own, and its objects' errors reach the connector unchanged.
//
// A mediated banner never refreshes by itself: its slot is not reloadable, so the
// waterfall alone decides when a new ad comes. A banner's full-screen and leave callbacks
// count as clicks first (the banner has no click callback of its own); an interstitial's
// leave does not, its click comes through its own callback.
//
// Each new request replaces the object of the previous one. After stopBeingDelegate (and
// at the adapter's end) the banner and the interstitial tell it nothing more; a reward ad
// tells it nothing more once a newer one replaced it.
//
// A request nested deeper than ZADMNestingLimit allows is refused at once as the network's
// failure.
// Main thread.
#pragma once

#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/formats/public/ZADInterstitialDelegate.h"
#include "ads/formats/public/ZADNativeAppInstallAdLoaderDelegate.h"
#include "ads/formats/public/ZADNativeContentAdLoaderDelegate.h"
#include "ads/formats/public/ZADRewardBasedVideoAdDelegate.h"
#include "ads/formats/reward/ZADRewardBasedVideoAdClickDelegate.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"
#include "ads/mediation/ZADMRewardBasedVideoAdNetworkAdapter.h"
#include "platform/base/NSObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSError;
class ZADAdLoader;
class ZADBannerView;
class ZADInterstitial;
class ZADMAdNetworkConnector;
class ZADMediationAdRequest;
class ZADMRewardBasedVideoAdNetworkConnector;
class ZADRequest;
class ZADRewardBasedVideoAd;

class ZADMAdapterZividoVaZerAds : public NSObject,
                                  public ZADMAdNetworkAdapter,
                                  public ZADBannerViewDelegate,
                                  public ZADInterstitialDelegate,
                                  public ZADNativeAppInstallAdLoaderDelegate,
                                  public ZADNativeContentAdLoaderDelegate,
                                  public ZADMRewardBasedVideoAdNetworkAdapter,
                                  public ZADRewardBasedVideoAdDelegate,
                                  public ZADRewardBasedVideoAdClickDelegate {
    NS_OBJECT(ZADMAdapterZividoVaZerAds)
public:
    static constexpr const char* kInvalidNativeConnectorMessage =
        "Invalid connector used for handling native ad.";

    // Registers the class with its class methods (adapter version, extras class, the
    // requests its instances answer).
    static void registerClass();
    static std::shared_ptr<ZADMAdapterZividoVaZerAds>
    initWithZADMAdNetworkConnector(const std::shared_ptr<ZADMAdNetworkConnector>& connector);
    static std::shared_ptr<ZADMAdapterZividoVaZerAds> initWithRewardBasedVideoAdNetworkConnector(
        const std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>& connector);
    ~ZADMAdapterZividoVaZerAds() override;

    // The adapter interface.
    void getBannerWithSize(ZADAdSize adSize) override;
    void getInterstitial() override;
    // Only a native connector, or a native express one (whose template shows the ad), may
    // ask; any other fails at once (code 11).
    void
    getNativeAdWithAdTypesOptions(const std::vector<std::string>& adTypes,
                                  const std::vector<std::shared_ptr<NSObject>>& options) override;
    // The banner and the interstitial tell this adapter nothing more (the ad loader and
    // the reward ad keep it as delegate).
    void stopBeingDelegate() override;
    bool isBannerAnimationOK(long) override { return true; }
    void presentInterstitialFromRootViewController(
        const std::shared_ptr<UIViewController>& root) override;
    std::optional<bool> changeAdSizeTo(ZADAdSize adSize) override;
    bool handlesUserClicks() const override { return false; }
    bool handlesUserImpressions() const override { return false; }

    const std::shared_ptr<ZADBannerView>& bannerView() const { return bannerView_; }
    const std::shared_ptr<ZADInterstitial>& interstitial() const { return interstitial_; }
    const std::shared_ptr<ZADAdLoader>& adLoader() const { return adLoader_; }
    const std::shared_ptr<ZADRewardBasedVideoAd>& rewardBasedVideoAd() const {
        return rewardBasedVideoAd_;
    }

    // The reward-based video adapter interface: the own network needs no set-up (it reports
    // it done at once); each request loads a new private reward ad.
    void setUp() override;
    void requestRewardBasedVideoAd() override;
    void presentRewardBasedVideoAdWithRootViewController(
        const std::shared_ptr<UIViewController>& root) override;

    // The banner's callbacks.
    void adViewDidReceiveAd(ZADBannerView& bannerView) override;
    void adViewDidFailToReceiveAdWithError(ZADBannerView& bannerView,
                                           const std::shared_ptr<NSError>& error) override;
    void adViewWillPresentScreen(ZADBannerView& bannerView) override;
    void adViewWillDismissScreen(ZADBannerView& bannerView) override;
    void adViewDidDismissScreen(ZADBannerView& bannerView) override;
    void adViewWillLeaveApplication(ZADBannerView& bannerView) override;

    // The interstitial's callbacks.
    void interstitialDidReceiveAd(ZADInterstitial& interstitial) override;
    void interstitialDidFailToReceiveAdWithError(ZADInterstitial& interstitial,
                                                 const std::shared_ptr<NSError>& error) override;
    void interstitialWillPresentScreen(ZADInterstitial& interstitial) override;
    void interstitialWillDismissScreen(ZADInterstitial& interstitial) override;
    void interstitialDidDismissScreen(ZADInterstitial& interstitial) override;
    void interstitialWillLeaveApplication(ZADInterstitial& interstitial) override;
    void interstitialDidReceiveAdClick(ZADInterstitial& interstitial) override;

    // The ad loader's callbacks: the engine's own native ad is itself the mediated ad.
    void adLoaderDidReceiveNativeAppInstallAd(
        ZADAdLoader& adLoader,
        const std::shared_ptr<ZADNativeAppInstallAd>& nativeAppInstallAd) override;
    void adLoaderDidReceiveNativeContentAd(
        ZADAdLoader& adLoader, const std::shared_ptr<ZADNativeContentAd>& nativeContentAd) override;
    void adLoaderDidFailToReceiveAdWithError(ZADAdLoader& adLoader,
                                             const std::shared_ptr<NSError>& error) override;

    // The reward ad's callbacks.
    void rewardBasedVideoAdDidReceiveAd(ZADRewardBasedVideoAd& ad) override;
    void rewardBasedVideoAdDidFailToLoadWithError(ZADRewardBasedVideoAd& ad,
                                                  const std::shared_ptr<NSError>& error) override;
    void rewardBasedVideoAdDidOpen(ZADRewardBasedVideoAd& ad) override;
    void rewardBasedVideoAdDidStartPlaying(ZADRewardBasedVideoAd& ad) override;
    void rewardBasedVideoAdDidClose(ZADRewardBasedVideoAd& ad) override;
    void rewardBasedVideoAdWillLeaveApplication(ZADRewardBasedVideoAd& ad) override;
    void
    rewardBasedVideoAdDidRewardUserWithReward(ZADRewardBasedVideoAd& ad,
                                              const std::shared_ptr<ZADAdReward>& reward) override;
    void rewardBasedVideoAdDidReceiveAdClick(ZADRewardBasedVideoAd& ad) override;

protected:
    ZADMAdapterZividoVaZerAds() = default;

private:
    // The engine's request made from the connector's facts; null, with the failure told to
    // `fail`, when it would nest too deep.
    static std::shared_ptr<ZADRequest>
    request(const ZADMediationAdRequest& facts,
            const std::function<void(const std::shared_ptr<NSError>&)>& fail);
    std::shared_ptr<ZADRequest> request(ZADMAdNetworkConnector& connector);
    // Whether the connector takes native ads: a native one, or a native express one.
    static bool asksForNativeAds(const ZADMAdNetworkConnector& connector);
    void receiveNativeAd(ZADAdLoader& adLoader, const std::shared_ptr<NSObject>& nativeAd);
    // Runs `call` with the connector, if it is still there.
    void tellConnector(const std::function<void(ZADMAdNetworkConnector&)>& call);
    void
    tellRewardConnector(const std::function<void(ZADMRewardBasedVideoAdNetworkConnector&)>& call);

    std::shared_ptr<ZADBannerView> bannerView_;
    std::shared_ptr<ZADInterstitial> interstitial_;
    std::shared_ptr<ZADAdLoader> adLoader_;
    // A private one, never the application's shared reward ad.
    std::shared_ptr<ZADRewardBasedVideoAd> rewardBasedVideoAd_;
    std::weak_ptr<ZADMAdNetworkConnector> connector_;
    std::weak_ptr<ZADMRewardBasedVideoAdNetworkConnector> rewardBasedVideoAdNetworkConnector_;
};
