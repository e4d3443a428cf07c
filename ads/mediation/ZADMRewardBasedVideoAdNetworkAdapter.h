// A reward-based video adapter: the object that drives one ad network's rewarded videos for
// the reward ad's waterfall, through a ZADMRewardBasedVideoAdNetworkConnector. It is set up
// once (the connector keeps it across loads), then asked for an ad, then to present it.
// An adapter calls its connector on the main thread.
//
// Its class is registered with class methods that adopt ClassMethods, the class-level
// mark: such a class counts as an adapter class speaking the current adapter interface, but
// is never offered for banners and interstitials unless its class methods also adopt
// ZADMAdNetworkAdapter::ClassMethods (an adapter of both kinds; ClassMethods is no NSObject
// of its own so that one class-methods object can adopt both).
#pragma once

#include <memory>
#include <optional>
#include <string>

struct Class;
class UIViewController;
class ZADMRewardBasedVideoAdNetworkConnector;

class ZADMRewardBasedVideoAdNetworkAdapter {
public:
    // The class side. A reward-only class registers an NSObject that adopts this.
    class ClassMethods {
    public:
        virtual ~ClassMethods() = default;
        // A new adapter of class `cls` (the receiving class) for the connector. A class
        // that does not answer this is made through initWithZADMAdNetworkConnector.
        virtual std::shared_ptr<ZADMRewardBasedVideoAdNetworkAdapter>
        initWithRewardBasedVideoAdNetworkConnector(
            const Class& cls,
            const std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>& connector) const {
            return initWithZADMAdNetworkConnector(cls, connector);
        }
        // The maker of a class whose adapters are made the same way for any connector; null
        // when the class does not answer it either (then no adapter is made).
        virtual std::shared_ptr<ZADMRewardBasedVideoAdNetworkAdapter>
        initWithZADMAdNetworkConnector(
            const Class& /*cls*/,
            const std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>& /*connector*/) const {
            return nullptr;
        }
        // Nothing when the class does not answer.
        virtual std::optional<std::string> adapterVersion() const { return std::nullopt; }
        // The class name of the request extras the network reads; nothing when the class
        // does not answer.
        virtual std::optional<std::string> networkExtrasClass() const { return std::nullopt; }
    };

    virtual ~ZADMRewardBasedVideoAdNetworkAdapter() = default;

    // Sets the network up; the adapter answers adapterDidSetUpRewardBasedVideoAd or
    // adapterDidFailToSetUpRewardBasedVideoAdWithError. An adapter that does not answer it
    // is set up through setUpWithUserID with no user.
    virtual void setUp() { setUpWithUserID(std::nullopt); }
    // Asks for an ad; the adapter answers adapterDidReceiveRewardBasedVideoAd or
    // adapterDidFailToLoadRewardBasedVideoAdwithError.
    virtual void requestRewardBasedVideoAd() = 0;
    virtual void presentRewardBasedVideoAdWithRootViewController(
        const std::shared_ptr<UIViewController>& root) = 0;
    // The adapter calls its connector no more.
    virtual void stopBeingDelegate() = 0;
    // Set-up for a given user (the engine never has one to give).
    virtual void setUpWithUserID(const std::optional<std::string>& /*userID*/) {}
};
