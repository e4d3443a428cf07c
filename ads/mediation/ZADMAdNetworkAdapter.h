// A mediation adapter: the object that drives one ad network for the engine. An adapter
// class is registered with the class registry under its name, with class methods that adopt
// ZADMAdNetworkAdapter::ClassMethods (its conformance), which make its instances. An
// adapter calls its connector on the main thread.
//
// The class-level tests on names the server sends are static members here: only a class
// that is registered and conforms is ever made, never any class the process knows.
#pragma once

#include "ads/core/public/ZADAdSize.h"
#include "ads/mediation/ZADMInstanceSelectors.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct Class;
class UIViewController;
class ZADMAdNetworkConnector;

class ZADMAdNetworkAdapter {
public:
    // The class side of an adapter.
    class ClassMethods : public NSObject, public ZADMInstanceSelectors {
    public:
        // A new adapter of class `cls` (the receiving class) for the connector.
        virtual std::shared_ptr<ZADMAdNetworkAdapter> initWithZADMAdNetworkConnector(
            const Class& cls, const std::shared_ptr<ZADMAdNetworkConnector>& connector) const = 0;
        // Nothing when the class does not answer.
        virtual std::optional<std::string> adapterVersion() const { return std::nullopt; }
        // The class name of the request extras the network reads; nothing when the class
        // does not answer.
        virtual std::optional<std::string> networkExtrasClass() const { return std::nullopt; }
        // The current interface's requests; an adapter of an old interface answers neither.
        bool instancesRespondToSelector(std::string_view selector) const override {
            return selector == "getBannerWithSize:" || selector == "getInterstitial";
        }
    };

    // The built-in adapters' class names, always offered as candidates.
    static const std::vector<std::string>& builtInAdapterNames();

    virtual ~ZADMAdNetworkAdapter() = default;

    virtual void getBannerWithSize(ZADAdSize adSize) = 0;
    virtual void getInterstitial() = 0;
    // The adapter calls its connector no more.
    virtual void stopBeingDelegate() = 0;
    virtual bool isBannerAnimationOK(long animationType) = 0;
    virtual void
    presentInterstitialFromRootViewController(const std::shared_ptr<UIViewController>& root) = 0;
    // Shows the ad at a new size; nothing when the adapter does not answer.
    virtual std::optional<bool> changeAdSizeTo(ZADAdSize) { return std::nullopt; }
    // Asks for a native ad of the types (the ad loader's type names) with the loader's
    // options; only an adapter whose class says its instances answer
    // "getNativeAdWithAdTypes:options:" is asked.
    virtual void
    getNativeAdWithAdTypesOptions(const std::vector<std::string>& /*adTypes*/,
                                  const std::vector<std::shared_ptr<NSObject>>& /*options*/) {}
    // Whether the network itself records the clicks and impressions of its native ads.
    virtual bool handlesUserClicks() const { return false; }
    virtual bool handlesUserImpressions() const { return false; }
    // The adapter's own version when its class gives none.
    virtual std::optional<std::string> instanceAdapterVersion() const { return std::nullopt; }

    // Discovery. The names whose class is registered and conforms (itself or through a
    // superclass); reward-only classes do not.
    static std::set<std::string> availableAdapterNamesInSet(const std::set<std::string>& names);
    // Conforms to this interface or to the reward-based video adapter's.
    static bool classIsAdapterClass(const Class& cls);
    // Its instances answer a banner or an interstitial request, or it is a reward-based
    // video adapter class.
    static bool classImplementsCurrentAdapterAPI(const Class& cls);
    // The class methods of a conforming class, else null.
    static const ClassMethods* adapterClassMethods(const Class& cls);
    // The application's available adapter names from the server's candidates: those of
    // the built-ins and the candidates that pass the test above (duplicates once, in no
    // particular order).
    static std::vector<std::string>
    availableAdapterNamesAmong(const std::vector<std::string>& candidates);
};
