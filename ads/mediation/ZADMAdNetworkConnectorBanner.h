// The connector of a banner attempt: asks the adapter for a banner of the type's size,
// hands each view the network delivers to the manager (a later one is the network's own
// refresh), and sends one impression ping per delivered view, when the view counts as seen
// by the configuration's impression rule (the base's delivery).
#pragma once

#include "ads/mediation/ZADMAdNetworkConnector.h"

class ZADMAdNetworkConnectorBanner : public ZADMAdNetworkConnector {
    NS_OBJECT(ZADMAdNetworkConnectorBanner)
public:
    static std::shared_ptr<ZADMAdNetworkConnectorBanner> alloc();

    // An interstitial type or an invalid size fails the attempt (code 11) without asking
    // the adapter.
    void getAdFromAdapterWithType(const std::shared_ptr<ZADAdType>& adType) override;
    bool didNetworkReturn() const { return didNetworkReturn_; }

    void adapterDidFailAd(ZADMAdNetworkAdapter& adapter,
                          const std::shared_ptr<NSError>& error) override;
    void adapterDidReceiveAdView(ZADMAdNetworkAdapter& adapter,
                                 const std::shared_ptr<UIView>& view) override;
    void adapterClickDidOccurInBanner(ZADMAdNetworkAdapter& adapter,
                                      const std::shared_ptr<UIView>& view) override;
    void adapterWillPresentFullScreenModal(ZADMAdNetworkAdapter& adapter) override;
    void adapterWillDismissFullScreenModal(ZADMAdNetworkAdapter& adapter) override;
    void adapterDidDismissFullScreenModal(ZADMAdNetworkAdapter& adapter) override;

private:
    ZADMAdNetworkConnectorBanner() = default;

    bool didNetworkReturn_ = false;
};
