// The connector of a native express view's network attempt: the network is asked for a
// native ad (through an inner native connector sharing its adapter) of the entry's
// template IDs, and the ad it delivers is turned into the template's assets (JSON) and
// the entry's HTML template is loaded into an ad web view of its own. Clicks the adapter
// reports are pinged. It sits with the formats because it reads their native ad images.
//
// What follows the template's load is not reported: the attempt then ends by its
// time-out. An ad whose assets cannot be written fails the attempt at once.
#pragma once

#include "ads/mediation/ZADMAdNetworkConnector.h"

#include <optional>
#include <string>

class ZADAdView;
class ZADMAdNetworkConnectorNativeAd;
class ZADMediationAdLoaderConfiguration;

class ZADMAdNetworkConnectorNativeExpressAd : public ZADMAdNetworkConnector {
    NS_OBJECT(ZADMAdNetworkConnectorNativeExpressAd)
public:
    static constexpr const char* kAssetsErrorDomain = "adapter:didReceiveMediatedNativeAd:";
    static constexpr const char* kAssetsErrorMessage = "Unable to convert native ad assets to JSON.";

    static std::shared_ptr<ZADMAdNetworkConnectorNativeExpressAd> alloc();

    // The base's, then the inner connector asks through the same adapter.
    void setUpAdapter() override;
    void setAdManager(std::weak_ptr<ZADMAdManager> manager) override;
    const std::shared_ptr<ZADMediationAdLoaderConfiguration>& adLoaderConfiguration() const {
        return adLoaderConfiguration_;
    }
    void setAdLoaderConfiguration(std::shared_ptr<ZADMediationAdLoaderConfiguration> configuration) override;
    const std::shared_ptr<ZADAdType>& adType() const { return adType_; }
    const std::shared_ptr<ZADMAdNetworkConnectorNativeAd>& nativeAdConnector() const {
        return nativeAdConnector_;
    }

    // Keeps the type and asks through the inner connector; an adapter without native ads
    // fails the attempt here (code 11).
    void getAdFromAdapterWithType(const std::shared_ptr<ZADAdType>& adType) override;
    void adapterDidReceiveMediatedNativeAd(ZADMAdNetworkAdapter& adapter,
                                           const std::shared_ptr<NSObject>& ad) override;
    void adapterClickDidOccurInBanner(ZADMAdNetworkAdapter& adapter, const std::shared_ptr<UIView>&) override {
        adapterDidGetAdClick(adapter);
    }
    void adapterWillLeaveApplication(ZADMAdNetworkAdapter&) override {}

    // {"template_id": the entry's template IDs, "assets": ...} as pretty JSON, or nothing
    // when the ad gives none of its format's assets.
    std::optional<std::string> assetsFromMediatedNativeAd(const NSObject& ad) const;
    // The last template's web view, and the assets written for it.
    const std::shared_ptr<ZADAdView>& templateAdView() const { return templateAdView_; }
    const std::optional<std::string>& templateAssets() const { return templateAssets_; }

private:
    ZADMAdNetworkConnectorNativeExpressAd() = default;

    void loadNativeExpressHTMLTemplateForMediatedNativeAd();

    std::shared_ptr<ZADMediationAdLoaderConfiguration> adLoaderConfiguration_;
    std::shared_ptr<ZADAdType> adType_;
    std::shared_ptr<ZADMAdNetworkConnectorNativeAd> nativeAdConnector_;
    std::shared_ptr<ZADAdView> templateAdView_;
    std::optional<std::string> templateAssets_;
};
