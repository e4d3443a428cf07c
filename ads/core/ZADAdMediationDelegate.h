// The ad format that can mediate an ad: it names the class of the network connector that
// the mediation layer makes for the ad (by the class registry). The native formats also
// say what their networks are asked for and turn a network's native ad into their own;
// a format that does not answer those keeps the defaults below. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

class NSError;
class NSObject;
class ZADAd;
class ZADMediationAdLoaderConfiguration;

class ZADAdMediationDelegate {
public:
    // Answers whether the load still takes the ad: false once the waterfall has moved on
    // or the load was cancelled, and the format then lets the ad go undelivered.
    using ProcessMediatedAdCompletion = std::function<bool(const std::shared_ptr<NSError>&)>;

    virtual ~ZADAdMediationDelegate() = default;
    virtual std::string connectorClassForAd(const ZADAd& ad) = 0;

    // What every native network of the ad is asked for; null: the format does not say.
    virtual std::shared_ptr<ZADMediationAdLoaderConfiguration>
    adLoaderConfigurationForAd(const ZADAd&) {
        return nullptr;
    }
    // What the network of one entry (the mediation layer's network configuration) is asked
    // for; null: the format does not say.
    virtual std::shared_ptr<ZADMediationAdLoaderConfiguration>
    adLoaderConfigurationForAdNetworkConfiguration(
        const ZADAd&, const std::shared_ptr<NSObject>& /*networkConfiguration*/) {
        return nullptr;
    }
    // Makes the format's own ad of a network's mediated ad and calls `completion` once with
    // no error when it has one, or with the reason it has none; false (and no call) when
    // the format does not process mediated ads.
    virtual bool
    adProcessMediatedAdWithCompletionHandler(const ZADAd&,
                                             const std::shared_ptr<NSObject>& /*mediatedAd*/,
                                             ProcessMediatedAdCompletion /*completion*/) {
        return false;
    }
};
