// Carries a correlator into an ad loader. A copy shares the correlator (it is the page
// view both belong to), so a reset through either changes the value both carry.
#pragma once

#include "ads/core/public/ZADAdLoaderOptions.h"

#include <memory>

class ZADCorrelator;

class ZADCorrelatorAdLoaderOptions : public ZADAdLoaderOptions {
    NS_OBJECT(ZADCorrelatorAdLoaderOptions)
public:
    static std::shared_ptr<ZADCorrelatorAdLoaderOptions> init() {
        return make<ZADCorrelatorAdLoaderOptions>();
    }

    std::shared_ptr<ZADAdLoaderOptions> copy() const override;

    const std::shared_ptr<ZADCorrelator>& correlator() const { return correlator_; }
    void setCorrelator(std::shared_ptr<ZADCorrelator> correlator) {
        correlator_ = std::move(correlator);
    }

protected:
    ZADCorrelatorAdLoaderOptions() = default;

private:
    std::shared_ptr<ZADCorrelator> correlator_;
};
