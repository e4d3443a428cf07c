// The built-in adapter for a network whose ad the engine's own core page fetches: it asks
// the core controller for an ad with the connector's request marked
// "zivido-ad-url-mediation", and loads the ad the page hands back into a banner view or an
// interstitial of its own, whose events it passes to the connector. One adapter serves one
// ad: a second request fails with "Adapter already initialized. Create a new instance.".
// Main thread; the core controller answers there. Told to stop being the delegate (the
// waterfall lets it go), it takes its ask back from the core controller. A core page's ad
// that is a waterfall again nests one level deeper, and a load nested deeper than
// ZADMNestingLimit allows is refused at once.
//
// An application may let go of its interstitial as soon as it hears the ad will present,
// and the manager, the connector and this adapter (with the interstitial it shows) would go
// with it while the ad is on screen. So from presentation until the interstitial's screen
// has gone (or stopBeingDelegate) the adapter keeps itself and its connector, so that the
// dismissal is still told.
#pragma once

#include "ads/adapters/ZADMPresentationHold.h"
#include "ads/core/ZADSDKCoreControllerDelegate.h"
#include "ads/formats/public/ZADBannerViewDelegate.h"
#include "ads/formats/public/ZADInterstitialDelegate.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"
#include "platform/base/Locked.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <string>

class ZADBannerView;
class ZADInterstitial;
class ZADSDKCoreController;

class ZADMAdURLAdapter : public NSObject,
                         public ZADMAdNetworkAdapter,
                         public ZADSDKCoreControllerDelegate,
                         public ZADBannerViewDelegate,
                         public ZADInterstitialDelegate {
    NS_OBJECT(ZADMAdURLAdapter)
public:
    static constexpr const char* kErrorDomain = "com.zivido.ads.ZADMAdURLAdapter";
    // The parameter that has the core page fetch the ad itself.
    static constexpr const char* kMediationMarker = "zivido-ad-url-mediation";

    // Registers the class by name with its class side.
    static void registerClass();
    // Null without a connector.
    static std::shared_ptr<ZADMAdURLAdapter>
    initWithZADMAdNetworkConnector(const std::shared_ptr<ZADMAdNetworkConnector>& connector);

    void getBannerWithSize(ZADAdSize adSize) override;
    void getInterstitial() override;
    void stopBeingDelegate() override;
    bool isBannerAnimationOK(long) override { return true; }
    void presentInterstitialFromRootViewController(
        const std::shared_ptr<UIViewController>& root) override;
    std::optional<bool> changeAdSizeTo(ZADAdSize adSize) override;

    // The core controller's side.
    std::shared_ptr<ZADCSITimeRecorder> adLoadActionTimeRecorder() override { return nullptr; }
    // "request_param" (the connector's request rebuilt, with the format and, for a banner,
    // its frame, bounds and smart-size keys), "lat", "adid", "data", "network_id",
    // "request_id" and the marker.
    std::optional<PlistValue::Dictionary> requestParameters() override;
    long requestedAdType() override;
    void setRequestID(const std::string& requestID) override;
    std::string requestID() const override;
    void loadAdURLWithParameters(const MessageParameters& parameters) override;
    void loadAdHeaders(const std::shared_ptr<ZADAd>& ad,
                       const PlistValue::Dictionary& headers) override;
    void invalidJavaScriptRequest() override;
    void failedJavaScriptFile() override;
    void adURLRequestDidFailWithError(const std::shared_ptr<NSError>& error) override;

    // The banner's and the interstitial's events, passed to the connector.
    void adViewDidReceiveAd(ZADBannerView& bannerView) override;
    void adViewDidFailToReceiveAdWithError(ZADBannerView& bannerView,
                                           const std::shared_ptr<NSError>& error) override;
    void adViewWillPresentScreen(ZADBannerView& bannerView) override;
    void adViewWillDismissScreen(ZADBannerView& bannerView) override;
    void adViewDidDismissScreen(ZADBannerView& bannerView) override;
    void adViewWillLeaveApplication(ZADBannerView& bannerView) override;
    void interstitialDidReceiveAd(ZADInterstitial& interstitial) override;
    void interstitialDidFailToReceiveAdWithError(ZADInterstitial& interstitial,
                                                 const std::shared_ptr<NSError>& error) override;
    void interstitialWillPresentScreen(ZADInterstitial& interstitial) override;
    void interstitialWillDismissScreen(ZADInterstitial& interstitial) override;
    void interstitialDidDismissScreen(ZADInterstitial& interstitial) override;
    // Nothing is on screen: the adapter is held no more.
    void interstitialDidFailToPresentScreen(ZADInterstitial& interstitial) override;
    void interstitialWillLeaveApplication(ZADInterstitial& interstitial) override;
    void interstitialDidReceiveAdClick(ZADInterstitial& interstitial) override;

    const std::shared_ptr<ZADBannerView>& banner() const { return banner_; }
    const std::shared_ptr<ZADInterstitial>& interstitial() const { return interstitial_; }
    bool shouldRespondToSDKCore() const { return shouldRespondToSDKCore_; }

private:
    ZADMAdURLAdapter() = default;

    // Whether the load nests within ZADMNestingLimit (its depth then kept for the core
    // page's ad); else the connector hears the refusal through the road of `adType`.
    bool admitNesting(long adType);
    void loadRequest();
    // To the connector through the banner's or the interstitial's road, whichever exists;
    // dropped when neither does.
    void reportAdLoadFailureWithCodeErrorMessage(long code, const std::string& message);
    static std::shared_ptr<NSError> errorWithCodeMessage(long code, const std::string& message);

    std::shared_ptr<ZADBannerView> banner_;
    std::shared_ptr<ZADInterstitial> interstitial_;
    std::weak_ptr<ZADMAdNetworkConnector> connector_;
    // Only while the interstitial is on screen (see above).
    ZADMPresentationHold presentationHold_;
    // The controller asked, if any: the one the ask is taken back from.
    std::weak_ptr<ZADSDKCoreController> coreController_;
    // The core controller numbers the ask on its queue; the answer reads it on the main one.
    Locked<std::string> requestID_;
    bool shouldRespondToSDKCore_ = true;
    // Of the request the core page's ad loads with: one deeper than the waterfall served.
    int mediationDepth_ = 0;
};
