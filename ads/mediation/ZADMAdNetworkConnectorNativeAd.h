// The connector of a native ad attempt (an ad loader's): asks the adapter for a native ad
// of the loader's ad types with the loader's options, and hands the ad the network delivers
// to the manager wrapped as a ZADMediatedNativeAd, with what the adapter says its network
// records itself (clicks, impressions). Clicks and impressions then come from the public
// native ad (through the wrapper's handlers), not from this connector's callbacks.
#pragma once

#include "ads/mediation/ZADMAdNetworkConnector.h"

class ZADMAdNetworkConnectorNativeAd : public ZADMAdNetworkConnector {
    NS_OBJECT(ZADMAdNetworkConnectorNativeAd)
public:
    static constexpr const char* kGetNativeAdSelector = "getNativeAdWithAdTypes:options:";

    static std::shared_ptr<ZADMAdNetworkConnectorNativeAd> alloc();

    const std::shared_ptr<ZADMediationAdLoaderConfiguration>& adLoaderConfiguration() const {
        return adLoaderConfiguration_;
    }
    void setAdLoaderConfiguration(
        std::shared_ptr<ZADMediationAdLoaderConfiguration> configuration) override {
        adLoaderConfiguration_ = std::move(configuration);
    }

    // Why the adapter cannot be asked for a native ad (the code-11 message), or nothing.
    std::optional<std::string> nativeRequestRefusal() const;
    // An adapter whose class does not say its instances answer the native request fails
    // the attempt (code 11).
    void getAdFromAdapterWithType(const std::shared_ptr<ZADAdType>& adType) override;
    // Any adapter's native ad goes to the manager, which takes only its requesting or
    // winning connector's.
    void adapterDidReceiveMediatedNativeAd(ZADMAdNetworkAdapter& adapter,
                                           const std::shared_ptr<NSObject>& ad) override;
    // The native ad's own clicks count, not the adapter's click callbacks.
    void adapterDidGetAdClick(ZADMAdNetworkAdapter&) override {}
    void adapterWillLeaveApplication(ZADMAdNetworkAdapter&) override {}

protected:
    ZADMAdNetworkConnectorNativeAd() = default;

private:
    std::shared_ptr<ZADMediationAdLoaderConfiguration> adLoaderConfiguration_;
};
