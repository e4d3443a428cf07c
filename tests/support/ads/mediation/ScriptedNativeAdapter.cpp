/*
 * Registers two adapter classes whose class methods build one ScriptedNativeAdapter per connector
 * and add it to a process-wide list; reset empties that list and clears the shared ad script. A
 * native request is first written down as a line, then answered through the connector: with the
 * script's object when the script is set and returns non-null, otherwise with a no-fill error. The
 * connector is held weakly, so once it is gone a request is only recorded.
 */
#include "tests/support/ads/mediation/ScriptedNativeAdapter.h"

#include "ads/core/public/ZADRequestError.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/mediation/ZADMAdNetworkConnectorNativeAd.h"
#include "platform/base/ClassRegistry.h"

namespace {
// Class methods behind one registered class; the flag decides whether its adapters say they handle
// clicks and impressions themselves.
class ScriptedNativeClassMethods : public ZADMAdNetworkAdapter::ClassMethods {
public:
    explicit ScriptedNativeClassMethods(bool selfTracking) : selfTracking_(selfTracking) {}
    std::shared_ptr<ZADMAdNetworkAdapter> initWithZADMAdNetworkConnector(
        const Class&, const std::shared_ptr<ZADMAdNetworkConnector>& connector) const override {
        auto adapter = std::make_shared<ScriptedNativeAdapter>(selfTracking_, connector);
        ScriptedNativeAdapter::made().push_back(adapter);
        return adapter;
    }
    // Adds the native-ad selector to whatever selectors the base class answers for.
    bool instancesRespondToSelector(std::string_view selector) const override {
        return selector == ZADMAdNetworkConnectorNativeAd::kGetNativeAdSelector ||
               ClassMethods::instancesRespondToSelector(selector);
    }

private:
    bool selfTracking_;
};
} // namespace

void ScriptedNativeAdapter::registerClasses() {
    // The two classes differ only in this flag; registering them again is harmless.
    for (const auto& [name, selfTracking] :
         {std::pair{kNative, false}, std::pair{kSelfTracking, true}}) {
        ClassRegistry::shared().registerClass(
            Class{name,
                  "NSObject",
                  nullptr,
                  {},
                  std::make_shared<ScriptedNativeClassMethods>(selfTracking)});
    }
}

std::vector<std::shared_ptr<ScriptedNativeAdapter>>& ScriptedNativeAdapter::made() {
    static std::vector<std::shared_ptr<ScriptedNativeAdapter>> adapters;
    return adapters;
}

ScriptedNativeAdapter::AdScript& ScriptedNativeAdapter::script() {
    static AdScript adScript;
    return adScript;
}

void ScriptedNativeAdapter::reset() {
    made().clear();
    script() = nullptr;
}

void ScriptedNativeAdapter::getNativeAdWithAdTypesOptions(
    const std::vector<std::string>& adTypes,
    const std::vector<std::shared_ptr<NSObject>>& options) {
    // For types {"app_install"} and options {null} the line reads "native app_install / null".
    std::string line = "native";
    for (const auto& type : adTypes) {
        line += " " + type;
    }
    line += " /";
    for (const auto& option : options) {
        line += " " + (option ? option->className() : std::string("null"));
    }
    asked_.push_back(line);
    auto connector = connector_.lock();
    if (!connector) {
        return;
    }
    // An unset script and a script that returns null both end in no fill.
    if (auto ad = script() ? script()() : nullptr) {
        connector->adapterDidReceiveMediatedNativeAd(*this, ad);
    } else {
        connector->adapterDidFailAd(*this, ZADRequestError::errorWithCode(ZADRequestError::NoFill));
    }
}
