// What the object a network's adapter delivers as a native ad offers the engine, whatever
// its format: the delegate the engine tells of what the user did with the ad, and the
// ad's further assets. The design names it like the engine's wrapper around it
// (ZADMediatedNativeAd); here it keeps a name of its own. An adapter's object derives from
// NSObject too, so that it can be the object of its notifications
// (ZADMediatedNativeAdNotificationSource). Main thread.
#pragma once

#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>

class ZADMediatedNativeAdDelegate;

class ZADMediatedNativeAdProtocol {
public:
    virtual ~ZADMediatedNativeAdProtocol() = default;

    // Null: the network hears nothing of the user's actions.
    virtual std::shared_ptr<ZADMediatedNativeAdDelegate> mediatedNativeAdDelegate() const = 0;
    // None: the ad has no assets beyond its format's.
    virtual std::optional<PlistValue::Dictionary> extraAssets() const = 0;
};
