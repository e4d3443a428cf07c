// A network's app-install ad, as an adapter delivers it: the assets the engine's public
// app-install ad takes over. Images are the formats' native ad images (any other object
// counts as no image); the engine requires the headline, the call to action and the icon.
// Main thread.
#pragma once

#include "ads/mediation/ZADMediatedNativeAdProtocol.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZADMediatedNativeAppInstallAd : public ZADMediatedNativeAdProtocol {
public:
    virtual std::optional<std::string> headline() const = 0;
    virtual std::vector<std::shared_ptr<NSObject>> images() const = 0;
    virtual std::optional<std::string> body() const = 0;
    virtual std::shared_ptr<NSObject> icon() const = 0;
    virtual std::optional<std::string> callToAction() const = 0;
    // None when the network gives no rating.
    virtual std::optional<double> starRating() const = 0;
    virtual std::optional<std::string> store() const = 0;
    virtual std::optional<std::string> price() const = 0;
};
