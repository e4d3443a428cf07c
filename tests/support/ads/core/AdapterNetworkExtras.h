// Extras of a mediation adapter: any class but the engine's own, so a request carrying
// them is neither the engine's alone nor one the interstitial pool may keep.
#pragma once

#include "ads/core/public/ZADAdNetworkExtras.h"

#include <memory>

class AdapterNetworkExtras : public ZADAdNetworkExtras {
    NS_OBJECT(AdapterNetworkExtras)
public:
    std::shared_ptr<ZADAdNetworkExtras> copy() const override {
        return std::make_shared<AdapterNetworkExtras>();
    }
};
