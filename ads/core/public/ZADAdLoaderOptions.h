// The base of the options an application gives an ad loader; an option may add
// parameters to the ad request.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>

class ZADAdLoaderOptions : public NSObject {
    NS_OBJECT(ZADAdLoaderOptions)
public:
    static std::shared_ptr<ZADAdLoaderOptions> init() { return make<ZADAdLoaderOptions>(); }

    virtual std::shared_ptr<ZADAdLoaderOptions> copy() const { return init(); }
    // The ad loader merges these into its request's ad configurations; none for the base.
    virtual std::optional<PlistValue::Dictionary> requestParameters() const { return std::nullopt; }

protected:
    ZADAdLoaderOptions() = default;
};
