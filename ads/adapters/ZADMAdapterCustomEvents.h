// The adapter that puts the application's own ad code in the waterfall: it makes the
// custom event the network's credentials name ("class_name"), hands it the server's
// "parameter" and "label" with the request's targeting facts, and relays what the custom
// event reports to its connector.
//
// The server names the class, so the name is checked on the class registry before anything
// is made: only a registered class whose class methods adopt the custom-event interface
// the request needs is ever made; any other class fails the attempt (domain
// "ad_mediation", code 1) without an instance. The custom events hold this adapter weakly
// as their delegate, so nothing reaches it once it is gone. A request holds the adapter
// while it runs: a failure it reports may make the connector let the adapter go.
#pragma once

#include "ads/adapters/public/ZADCustomEventBannerDelegate.h"
#include "ads/adapters/public/ZADCustomEventInterstitialDelegate.h"
#include "ads/adapters/public/ZADCustomEventNativeAdDelegate.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZADCustomEventBanner;
class ZADCustomEventInterstitial;
class ZADCustomEventNativeAd;
class ZADMediationAdRequest;

class ZADMAdapterCustomEvents : public NSObject,
                                public ZADMAdNetworkAdapter,
                                public ZADCustomEventBannerDelegate,
                                public ZADCustomEventInterstitialDelegate,
                                public ZADCustomEventNativeAdDelegate {
    NS_OBJECT(ZADMAdapterCustomEvents)
public:
    class ClassMethods : public ZADMAdNetworkAdapter::ClassMethods {
    public:
        std::shared_ptr<ZADMAdNetworkAdapter> initWithZADMAdNetworkConnector(
            const Class& cls,
            const std::shared_ptr<ZADMAdNetworkConnector>& connector) const override;
        // The engine's version.
        std::optional<std::string> adapterVersion() const override;
        std::optional<std::string> networkExtrasClass() const override;
        // Its instances answer the native request too.
        bool instancesRespondToSelector(std::string_view selector) const override;
    };

    static std::shared_ptr<ZADMAdapterCustomEvents>
    initWithZADMAdNetworkConnector(std::weak_ptr<ZADMAdNetworkConnector> connector);

    // The credential under the key, when it is a text.
    static std::optional<std::string> credentialNamed(const ZADMediationAdRequest& request,
                                                      const std::string& key);

    void getBannerWithSize(ZADAdSize adSize) override;
    void getInterstitial() override;
    // The custom events report to nobody any more.
    void stopBeingDelegate() override;
    bool isBannerAnimationOK(long) override { return true; }
    void presentInterstitialFromRootViewController(
        const std::shared_ptr<UIViewController>& root) override;
    // Only an ad loader's (native) connector may ask.
    void
    getNativeAdWithAdTypesOptions(const std::vector<std::string>& adTypes,
                                  const std::vector<std::shared_ptr<NSObject>>& options) override;
    // The custom native ad's answers; no before it is made.
    bool handlesUserClicks() const override;
    bool handlesUserImpressions() const override;

    const std::shared_ptr<ZADCustomEventBanner>& customEventBanner() const {
        return customEventBanner_;
    }
    const std::shared_ptr<ZADCustomEventInterstitial>& customEventInterstitial() const {
        return customEventInterstitial_;
    }
    const std::shared_ptr<ZADCustomEventNativeAd>& customEventNativeAd() const {
        return customEventNativeAd_;
    }

    // The custom banner's reports.
    void customEventBannerDidReceiveAd(ZADCustomEventBanner&,
                                       const std::shared_ptr<UIView>& view) override;
    void customEventBannerDidFailAd(ZADCustomEventBanner&,
                                    const std::shared_ptr<NSError>& error) override;
    void customEventBannerWasClicked(ZADCustomEventBanner&) override;
    void customEventBannerClickDidOccurInAd(ZADCustomEventBanner&,
                                            const std::shared_ptr<UIView>&) override;
    void customEventBannerWillPresentModal(ZADCustomEventBanner&) override;
    void customEventBannerWillDismissModal(ZADCustomEventBanner&) override;
    void customEventBannerDidDismissModal(ZADCustomEventBanner&) override;
    void customEventBannerWillLeaveApplication(ZADCustomEventBanner&) override;
    std::shared_ptr<UIViewController> viewControllerForPresentingModalView() const override;

    // The custom interstitial's reports.
    void customEventInterstitialDidReceiveAd(ZADCustomEventInterstitial&) override;
    void customEventInterstitialDidReceiveAd(ZADCustomEventInterstitial&,
                                             const std::shared_ptr<NSObject>&) override;
    void customEventInterstitialDidFailAd(ZADCustomEventInterstitial&,
                                          const std::shared_ptr<NSError>& error) override;
    void customEventInterstitialWasClicked(ZADCustomEventInterstitial&) override;
    void customEventInterstitialWillPresent(ZADCustomEventInterstitial&) override;
    void customEventInterstitialWillDismiss(ZADCustomEventInterstitial&) override;
    void customEventInterstitialDidDismiss(ZADCustomEventInterstitial&) override;
    void customEventInterstitialWillLeaveApplication(ZADCustomEventInterstitial&) override;

    // The custom native ad's reports. Its ad reaches only a native connector; any other
    // fails the attempt (code 11) and the ad goes nowhere.
    void
    customEventNativeAdDidReceiveMediatedNativeAd(ZADCustomEventNativeAd&,
                                                  const std::shared_ptr<NSObject>& ad) override;
    void customEventNativeAdDidFailToLoadWithError(ZADCustomEventNativeAd&,
                                                   const std::shared_ptr<NSError>& error) override;

private:
    explicit ZADMAdapterCustomEvents(std::weak_ptr<ZADMAdNetworkConnector> connector)
        : connector_(std::move(connector)) {}

    // A new custom event of the credentials' class when that class is registered and its
    // class methods adopt P's; else the attempt fails with `failureFormat` (its two %@ the
    // class name and `missing`, what the class lacks) and nothing is made.
    template <class P>
    std::shared_ptr<P> customEventConformingTo(const char* failureFormat, const char* missing);
    // The registered class the credentials name; else the attempt fails.
    const Class* customEventClassWithCredentials();
    // Tells the connector, while there is one.
    void relay(void (ZADMAdNetworkConnector::*call)(ZADMAdNetworkAdapter&));
    void failWithError(const std::shared_ptr<NSError>& error);
    // Fails the attempt with the message (domain "ad_mediation", code 1).
    void callBackToConnectorWithError(const std::string& message);

    std::weak_ptr<ZADMAdNetworkConnector> connector_;
    std::shared_ptr<ZADCustomEventBanner> customEventBanner_;
    std::shared_ptr<ZADCustomEventInterstitial> customEventInterstitial_;
    std::shared_ptr<ZADCustomEventNativeAd> customEventNativeAd_;
};
