// A connector of the class Base (ZADMAdNetworkConnector or one of its kinds) that writes
// down what its adapter tells it, for tests of one adapter alone, with no manager behind
// it. Each call is one line named after it ("didReceiveAdView", "willPresentInterstitial",
// "didReceiveMediatedNativeAd" ...); a failure reads "didFailAd <code> <message>"
// ("didFailInterstitial ..."), "didFailAd (none)" without an error. The objects handed
// over (errors, views, native ads) are kept as well. Made from one network entry (its
// adapter made as the manager's connectors make theirs), or from credentials alone for a
// test that makes the adapter itself. Main thread.
#pragma once

#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/mediation/ZADMConfig.h"
#include "platform/foundation/NSError.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

template <class Base> class RecordingConnector : public Base {
public:
    // With the entry's adapter made; null when the entry does not parse.
    static std::shared_ptr<RecordingConnector> initWithEntry(const PlistValue::Dictionary& entry) {
        std::shared_ptr<NSError> error;
        auto networkConfig = ZADMAdNetworkConfig::initWithDictionaryError(entry, &error);
        const PlistValue::Dictionary response{
            {"ad_networks", PlistValue::Array{PlistValue(entry)}}};
        auto config =
            ZADMConfig::initWithAppKeyConfigDictError("unit-recording", &response, &error);
        if (!networkConfig || !config) {
            return nullptr;
        }
        std::shared_ptr<RecordingConnector> connector(new RecordingConnector);
        connector->initWithConfigNetworkConfig(config, networkConfig);
        connector->setUpAdapter();
        return connector;
    }
    // Answering these credentials, with no entry and no adapter.
    static std::shared_ptr<RecordingConnector> withCredentials(PlistValue::Dictionary credentials) {
        std::shared_ptr<RecordingConnector> connector(new RecordingConnector);
        connector->credentials_ = std::move(credentials);
        return connector;
    }

    std::string className() const override { return "RecordingConnector"; }
    const std::optional<PlistValue::Dictionary>& credentials() const override {
        return credentials_ ? credentials_ : Base::credentials();
    }
    std::shared_ptr<ZADRequest> factsRequest() const override {
        return servedRequest ? servedRequest : Base::factsRequest();
    }
    std::shared_ptr<ZADAdNetworkExtras> networkExtras() const override {
        return extras ? extras : Base::networkExtras();
    }

    void adapterDidFailAd(ZADMAdNetworkAdapter&, const std::shared_ptr<NSError>& error) override {
        failed("didFailAd", error);
    }
    void adapterDidFailInterstitial(ZADMAdNetworkAdapter&,
                                    const std::shared_ptr<NSError>& error) override {
        failed("didFailInterstitial", error);
    }
    void adapterDidReceiveAdView(ZADMAdNetworkAdapter&,
                                 const std::shared_ptr<UIView>& view) override {
        heard.push_back("didReceiveAdView");
        views.push_back(view);
    }
    void adapterDidReceiveInterstitial(ZADMAdNetworkAdapter&) override {
        heard.push_back("didReceiveInterstitial");
    }
    void adapterDidReceiveInterstitial(ZADMAdNetworkAdapter&,
                                       const std::shared_ptr<NSObject>&) override {
        heard.push_back("didReceiveInterstitialWithAd");
    }
    void adapterDidReceiveMediatedNativeAd(ZADMAdNetworkAdapter&,
                                           const std::shared_ptr<NSObject>& ad) override {
        heard.push_back("didReceiveMediatedNativeAd");
        nativeAds.push_back(ad);
    }
    void adapterDidGetAdClick(ZADMAdNetworkAdapter&) override { heard.push_back("didGetAdClick"); }
    void adapterClickDidOccurInBanner(ZADMAdNetworkAdapter&,
                                      const std::shared_ptr<UIView>&) override {
        heard.push_back("clickDidOccurInBanner");
    }
    void adapterWillLeaveApplication(ZADMAdNetworkAdapter&) override {
        heard.push_back("willLeaveApplication");
    }
    void adapterWillPresentFullScreenModal(ZADMAdNetworkAdapter&) override {
        heard.push_back("willPresentFullScreenModal");
    }
    void adapterWillDismissFullScreenModal(ZADMAdNetworkAdapter&) override {
        heard.push_back("willDismissFullScreenModal");
    }
    void adapterDidDismissFullScreenModal(ZADMAdNetworkAdapter&) override {
        heard.push_back("didDismissFullScreenModal");
    }
    void adapterWillPresentInterstitial(ZADMAdNetworkAdapter&) override {
        heard.push_back("willPresentInterstitial");
        if (onWillPresentInterstitial) {
            onWillPresentInterstitial();
        }
    }
    void adapterWillDismissInterstitial(ZADMAdNetworkAdapter&) override {
        heard.push_back("willDismissInterstitial");
    }
    void adapterDidDismissInterstitial(ZADMAdNetworkAdapter&) override {
        heard.push_back("didDismissInterstitial");
    }

    // The application's extras for the network, when a test gives some.
    std::shared_ptr<ZADAdNetworkExtras> extras;
    // The request the waterfall serves, when a test gives one instead of its slot's.
    std::shared_ptr<ZADRequest> servedRequest;
    // Run after the line is written: what the connector's owners do then (a manager drops
    // a failed connector; an application lets go of a presented interstitial).
    std::function<void()> onFailure;
    std::function<void()> onWillPresentInterstitial;

    std::vector<std::string> heard;
    std::vector<std::shared_ptr<NSError>> errors;
    std::vector<std::shared_ptr<UIView>> views;
    std::vector<std::shared_ptr<NSObject>> nativeAds;

    // The last view delivered; null when none was.
    std::shared_ptr<UIView> lastView() const { return views.empty() ? nullptr : views.back(); }
    // The last failure's domain; empty when none came with an error.
    std::string lastDomain() const {
        return errors.empty() || !errors.back() ? std::string() : errors.back()->domain();
    }

protected:
    RecordingConnector() = default;

private:
    void failed(const std::string& call, const std::shared_ptr<NSError>& error) {
        errors.push_back(error);
        heard.push_back(call + (error ? " " + std::to_string(error->code()) + " " +
                                            error->localizedDescription()
                                      : " (none)"));
        if (onFailure) {
            onFailure();
        }
    }

    std::optional<PlistValue::Dictionary> credentials_;
};
