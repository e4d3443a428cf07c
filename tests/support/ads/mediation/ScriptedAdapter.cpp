/*
 * Registers the scripted adapter classes in the class registry and implements the adapters'
 * scripted answers. Each scripted class carries a class-methods object whose factory builds a
 * ScriptedAdapter with a fixed behaviour and records it in made(). Three other classes exist for
 * discovery rules: one whose instances respond to no selector, one that responds only to
 * "getInterstitial", and one that adopts the reward interface alone. A banner or interstitial
 * request is logged in asked() and answered synchronously according to the behaviour, through a
 * connector held weakly.
 */
#include "tests/support/ads/mediation/ScriptedAdapter.h"

#include "ads/core/public/ZADRequestError.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/mediation/ZADMRewardBasedVideoAdNetworkAdapter.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIView.h"

namespace {
class ScriptedClassMethods : public ZADMAdNetworkAdapter::ClassMethods {
public:
    explicit ScriptedClassMethods(ScriptedAdapter::Behaviour behaviour) : behaviour_(behaviour) {}
    // Ignores the Class argument: each adapter gets the behaviour fixed at registration and is
    // kept in made() as well as returned.
    std::shared_ptr<ZADMAdNetworkAdapter> initWithZADMAdNetworkConnector(
        const Class&, const std::shared_ptr<ZADMAdNetworkConnector>& connector) const override {
        auto adapter = std::make_shared<ScriptedAdapter>(behaviour_, connector);
        ScriptedAdapter::made().push_back(adapter);
        return adapter;
    }
    std::optional<std::string> adapterVersion() const override { return "1.0"; }

private:
    ScriptedAdapter::Behaviour behaviour_;
};

// An adapter class of an interface before the current one: its instances answer neither
// request.
class OldInterfaceClassMethods : public ScriptedClassMethods {
public:
    // Built with Fill behaviour, but it reports that no selector is answered.
    OldInterfaceClassMethods() : ScriptedClassMethods(ScriptedAdapter::Behaviour::Fill) {}
    bool instancesRespondToSelector(std::string_view) const override { return false; }
};

// Conforms to nothing, though its instances answer an interstitial request.
class InterstitialAnswererClassMethods : public NSObject, public ZADMInstanceSelectors {
public:
    bool instancesRespondToSelector(std::string_view selector) const override {
        return selector == "getInterstitial";
    }
};

// A reward-only class: it adopts the reward-based video adapter's class-level interface alone.
class RewardOnlyClassMethods : public NSObject,
                               public ZADMRewardBasedVideoAdNetworkAdapter::ClassMethods {};

// kFillSubclass passes null here and names kFill as its superclass.
void add(const char* name, const char* superclass, std::shared_ptr<const NSObject> classMethods) {
    ClassRegistry::shared().registerClass(
        Class{name, superclass, nullptr, {}, std::move(classMethods)});
}
} // namespace

void ScriptedAdapter::registerClasses() {
    using enum Behaviour;
    add(kFill, "NSObject", std::make_shared<ScriptedClassMethods>(Fill));
    add(kNoFill, "NSObject", std::make_shared<ScriptedClassMethods>(NoFill));
    add(kError, "NSObject", std::make_shared<ScriptedClassMethods>(Error));
    add(kSilent, "NSObject", std::make_shared<ScriptedClassMethods>(Silent));
    add(kFillSubclass, kFill, nullptr);
    add(kRewardOnly, "NSObject", std::make_shared<RewardOnlyClassMethods>());
    add(kOldAPI, "NSObject", std::make_shared<OldInterfaceClassMethods>());
    add(kInterstitialAnswerer, "NSObject", std::make_shared<InterstitialAnswererClassMethods>());
}

std::vector<std::shared_ptr<ScriptedAdapter>>& ScriptedAdapter::made() {
    // A function-local static, so adapters pile up across tests until one clears the vector; only
    // ScriptedClassMethods adds to it.
    static std::vector<std::shared_ptr<ScriptedAdapter>> adapters;
    return adapters;
}

void ScriptedAdapter::getBannerWithSize(ZADAdSize adSize) {
    asked_.push_back("banner " + ZADAdSizeDescription(adSize));
    // With Fill, a banner request is answered with a 320x50 view; an interstitial request is
    // answered with adapterDidReceiveInterstitial.
    answer(false);
}

void ScriptedAdapter::getInterstitial() {
    asked_.push_back("interstitial");
    answer(true);
}

void ScriptedAdapter::answer(bool interstitial) {
    auto connector = connector_.lock();
    // Once the connector is released the request is dropped, whatever the behaviour.
    if (!connector) {
        return;
    }
    switch (behaviour_) {
    case Behaviour::Fill:
        if (interstitial) {
            connector->adapterDidReceiveInterstitial(*this);
        } else {
            deliverView();
        }
        return;
    case Behaviour::NoFill:
        // NoFill answers with the SDK's own no-fill error; Error answers with a foreign domain and
        // code 3, so the two failures differ by domain and code.
        fail(ZADRequestError::errorWithCode(ZADRequestError::NoFill));
        return;
    case Behaviour::Error:
        fail(NSError::errorWithDomainCodeUserInfo("com.example.network", 3, {}));
        return;
    // Silent leaves the request pending until a test calls deliverView() or fail() on the adapter
    // found through made().
    case Behaviour::Silent:
        return;
    }
}

void ScriptedAdapter::deliverView() {
    if (auto connector = connector_.lock()) {
        // Each delivery makes a fresh view; lastView_ keeps only the latest.
        lastView_ = UIView::initWithFrame(CGRectMake(0, 0, 320, 50));
        connector->adapterDidReceiveAdView(*this, lastView_);
    }
}

void ScriptedAdapter::fail(const std::shared_ptr<NSError>& error) {
    // Like deliverView, this reports nothing once the connector is gone.
    if (auto connector = connector_.lock()) {
        connector->adapterDidFailAd(*this, error);
    }
}
