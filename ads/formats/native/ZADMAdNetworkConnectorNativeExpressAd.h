// The connector of a native express view's network attempt: the network is asked for a
// native ad (through an inner native connector sharing its adapter) of the entry's
// template IDs, and the ad it delivers is turned into the template's assets (JSON) and
// the entry's HTML template is loaded into an ad web view of its own. Once that page has
// loaded, it is told its assets (a kAssetsMessage message to the page, JSON only) and the
// view is delivered to the manager as the network's ad, as a banner network's view is: the
// native express view shows it, and the fill and impression pings go out. Clicks the
// adapter reports are pinged. It sits with the formats because it reads their native ad
// images.
//
// The network's ad is a mediated native ad, or the engine's own native ad (which the own
// network's adapter delivers as it is). An ad whose assets cannot be written, or whose assets' JSON
// is longer than kMaximumAssetsLength, fails the attempt at once; so does a template that fails to
// load or has not loaded kTemplateLoadTimeout seconds after its load began. The page's later loads
// (its own navigations) are its own business.
#pragma once

#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "platform/foundation/PlistValue.h"

#include <cstddef>
#include <optional>
#include <string>

class NSTimer;
class ZADAdView;
class ZADMAdNetworkConnectorNativeAd;
class ZADMediationAdLoaderConfiguration;
class ZADNativeExpressTemplateAdViewDelegate;

class ZADMAdNetworkConnectorNativeExpressAd : public ZADMAdNetworkConnector {
    NS_OBJECT(ZADMAdNetworkConnectorNativeExpressAd)
public:
    static constexpr const char* kAssetsErrorDomain = "adapter:didReceiveMediatedNativeAd:";
    static constexpr const char* kAssetsErrorMessage =
        "Unable to convert native ad assets to JSON.";
    // The message the template's page gets, its user info the assets document.
    static constexpr const char* kAssetsMessage = "nativeExpressAssets";
    static constexpr size_t kMaximumAssetsLength = 64 * 1024;
    // Seconds a template's page may take to load.
    static constexpr double kTemplateLoadTimeout = 10;
    static constexpr const char* kTemplateTimedOutMessage =
        "The native express template did not load in time.";

    static std::shared_ptr<ZADMAdNetworkConnectorNativeExpressAd> alloc();
    ~ZADMAdNetworkConnectorNativeExpressAd() override;

    // The base's, then the inner connector asks through the same adapter.
    void setUpAdapter() override;
    void setAdManager(std::weak_ptr<ZADMAdManager> manager) override;
    const std::shared_ptr<ZADMediationAdLoaderConfiguration>& adLoaderConfiguration() const {
        return adLoaderConfiguration_;
    }
    void setAdLoaderConfiguration(
        std::shared_ptr<ZADMediationAdLoaderConfiguration> configuration) override;
    const std::shared_ptr<ZADAdType>& adType() const { return adType_; }
    const std::shared_ptr<ZADMAdNetworkConnectorNativeAd>& nativeAdConnector() const {
        return nativeAdConnector_;
    }

    // Keeps the type and asks through the inner connector; an adapter without native ads
    // fails the attempt here (code 11).
    void getAdFromAdapterWithType(const std::shared_ptr<ZADAdType>& adType) override;
    void adapterDidReceiveMediatedNativeAd(ZADMAdNetworkAdapter& adapter,
                                           const std::shared_ptr<NSObject>& ad) override;
    void adapterClickDidOccurInBanner(ZADMAdNetworkAdapter& adapter,
                                      const std::shared_ptr<UIView>&) override {
        adapterDidGetAdClick(adapter);
    }
    void adapterWillLeaveApplication(ZADMAdNetworkAdapter&) override {}

    // The last template's web view, and the assets written for it.
    const std::shared_ptr<ZADAdView>& templateAdView() const { return templateAdView_; }
    const std::optional<std::string>& templateAssets() const { return templateAssets_; }
    bool isLoadingTemplate() const { return templateLoadTimer_.lock() != nullptr; }

    // The template's web delegate tells how its load ended; only the loading template's
    // first end counts.
    void templateAdViewDidFinishLoad(ZADAdView& adView);
    void templateAdViewDidFailLoadWithError(ZADAdView& adView,
                                            const std::shared_ptr<NSError>& error);

private:
    ZADMAdNetworkConnectorNativeExpressAd() = default;

    // The JSON-safe assets document; nothing when the ad gives none of its format's assets.
    std::optional<PlistValue::Dictionary>
    assetsDocumentFromMediatedNativeAd(const NSObject& ad) const;
    void loadNativeExpressHTMLTemplateForMediatedNativeAd();
    void failTemplateLoad(const std::shared_ptr<NSError>& error);
    void stopTemplateLoadTimer();

    std::shared_ptr<ZADMediationAdLoaderConfiguration> adLoaderConfiguration_;
    std::shared_ptr<ZADAdType> adType_;
    std::shared_ptr<ZADMAdNetworkConnectorNativeAd> nativeAdConnector_;
    std::shared_ptr<ZADAdView> templateAdView_;
    std::shared_ptr<ZADNativeExpressTemplateAdViewDelegate> templateDelegate_;
    std::optional<std::string> templateAssets_;
    std::optional<PlistValue::Dictionary> templateDocument_;
    // Runs while the template loads: its firing fails the attempt.
    std::weak_ptr<NSTimer> templateLoadTimer_;
};
