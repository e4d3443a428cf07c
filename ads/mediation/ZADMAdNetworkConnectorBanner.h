// The connector of a banner attempt: asks the adapter for a banner of the type's size,
// hands each view the network delivers to the manager (a later one is the network's own
// refresh), and sends one impression ping per delivered view, when the view counts as seen
// by the configuration's impression rule.
#pragma once

#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/signals/ZADImpressionMonitorDelegate.h"

class ZADImpressionMonitor;

class ZADMAdNetworkConnectorBanner : public ZADMAdNetworkConnector,
                                     public ZADImpressionMonitorDelegate {
    NS_OBJECT(ZADMAdNetworkConnectorBanner)
public:
    static std::shared_ptr<ZADMAdNetworkConnectorBanner> alloc();
    ~ZADMAdNetworkConnectorBanner() override;

    // An interstitial type or an invalid size fails the attempt (code 11) without asking
    // the adapter.
    void getAdFromAdapterWithType(const std::shared_ptr<ZADAdType>& adType) override;
    bool didNetworkReturn() const { return didNetworkReturn_; }
    const std::shared_ptr<ZADImpressionMonitor>& impressionMonitor() const {
        return impressionMonitor_;
    }

    void adapterDidFailAd(ZADMAdNetworkAdapter& adapter, const std::shared_ptr<NSError>& error) override;
    void adapterDidReceiveAdView(ZADMAdNetworkAdapter& adapter,
                                 const std::shared_ptr<UIView>& view) override;
    void adapterClickDidOccurInBanner(ZADMAdNetworkAdapter& adapter,
                                      const std::shared_ptr<UIView>& view) override;
    void adapterWillPresentFullScreenModal(ZADMAdNetworkAdapter& adapter) override;
    void adapterWillDismissFullScreenModal(ZADMAdNetworkAdapter& adapter) override;
    void adapterDidDismissFullScreenModal(ZADMAdNetworkAdapter& adapter) override;

    void impressionMonitorDidMonitorImpression(ZADImpressionMonitor& monitor) override;

private:
    ZADMAdNetworkConnectorBanner() = default;
    void stopImpressionMonitor();

    bool didNetworkReturn_ = false;
    std::shared_ptr<ZADImpressionMonitor> impressionMonitor_;
};
