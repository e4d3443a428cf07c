// A network's content ad, as an adapter delivers it: the assets the engine's public
// content ad takes over. Images are the formats' native ad images (any other object counts
// as no image); the engine requires the headline and the body. Main thread.
#pragma once

#include "ads/mediation/ZADMediatedNativeAdProtocol.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZADMediatedNativeContentAd : public ZADMediatedNativeAdProtocol {
public:
    virtual std::optional<std::string> headline() const = 0;
    virtual std::optional<std::string> body() const = 0;
    virtual std::vector<std::shared_ptr<NSObject>> images() const = 0;
    virtual std::shared_ptr<NSObject> logo() const = 0;
    virtual std::optional<std::string> callToAction() const = 0;
    virtual std::optional<std::string> advertiser() const = 0;
};
