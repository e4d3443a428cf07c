// The connector of an interstitial attempt: asks the adapter for an interstitial, hands the
// one it delivers to the manager, and reports the interstitial's screens to the slot, with
// its impression ping when it is presented.
#pragma once

#include "ads/mediation/ZADMAdNetworkConnector.h"

class ZADMAdNetworkConnectorInterstitial : public ZADMAdNetworkConnector {
    NS_OBJECT(ZADMAdNetworkConnectorInterstitial)
public:
    static std::shared_ptr<ZADMAdNetworkConnectorInterstitial> alloc();

    // Anything but an interstitial type fails the attempt (code 11).
    void getAdFromAdapterWithType(const std::shared_ptr<ZADAdType>& adType) override;
    bool calledWillDismissInterstitial() const { return calledWillDismissInterstitial_; }

    void adapterDidReceiveInterstitial(ZADMAdNetworkAdapter& adapter) override;
    void adapterDidReceiveInterstitial(ZADMAdNetworkAdapter& adapter,
                                       const std::shared_ptr<NSObject>& interstitial) override;
    void adapterDidFailInterstitial(ZADMAdNetworkAdapter& adapter,
                                    const std::shared_ptr<NSError>& error) override;
    void adapterWillPresentInterstitial(ZADMAdNetworkAdapter& adapter) override;
    void adapterDidFailToPresentInterstitial(ZADMAdNetworkAdapter& adapter) override;
    void adapterWillDismissInterstitial(ZADMAdNetworkAdapter& adapter) override;
    void adapterDidDismissInterstitial(ZADMAdNetworkAdapter& adapter) override;

private:
    ZADMAdNetworkConnectorInterstitial() = default;

    bool calledWillDismissInterstitial_ = false;
};
