// A connector that writes down what its adapter tells it, for tests of one adapter alone:
// made from one network entry (its adapter is made as the manager's connectors make theirs),
// with no manager behind it. Each call is one line: "didFailAd <code> <message>",
// "didReceiveAdView", "didReceiveInterstitial", "willPresentInterstitial" and so on.
#pragma once

#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "ads/mediation/ZADMConfig.h"
#include "platform/foundation/NSError.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CallRecordingConnector : public ZADMAdNetworkConnector {
    NS_OBJECT(CallRecordingConnector)
public:
    // With the entry's adapter made; null when the entry does not parse.
    static std::shared_ptr<CallRecordingConnector> initWithEntry(const PlistValue::Dictionary& entry) {
        std::shared_ptr<NSError> error;
        auto networkConfig = ZADMAdNetworkConfig::initWithDictionaryError(entry, &error);
        const PlistValue::Dictionary response{
            {"ad_networks", PlistValue::Array{PlistValue(entry)}}};
        auto config =
            ZADMConfig::initWithAppKeyConfigDictError("unit-recording", &response, &error);
        if (!networkConfig || !config) {
            return nullptr;
        }
        auto connector = make<CallRecordingConnector>();
        connector->initWithConfigNetworkConfig(config, networkConfig);
        connector->setUpAdapter();
        return connector;
    }

    void adapterDidFailAd(ZADMAdNetworkAdapter&, const std::shared_ptr<NSError>& error) override {
        heard.push_back("didFailAd " + failure(error));
    }
    void adapterDidFailInterstitial(ZADMAdNetworkAdapter&,
                                    const std::shared_ptr<NSError>& error) override {
        heard.push_back("didFailInterstitial " + failure(error));
    }
    void adapterDidReceiveAdView(ZADMAdNetworkAdapter&,
                                 const std::shared_ptr<UIView>& view) override {
        heard.push_back("didReceiveAdView");
        lastView = view;
    }
    void adapterDidReceiveInterstitial(ZADMAdNetworkAdapter&) override {
        heard.push_back("didReceiveInterstitial");
    }
    void adapterDidGetAdClick(ZADMAdNetworkAdapter&) override { heard.push_back("didGetAdClick"); }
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

    std::vector<std::string> heard;
    // Runs after the line is written: what the connector's owners do then.
    std::function<void()> onWillPresentInterstitial;
    std::shared_ptr<UIView> lastView;
    // The last failure's domain.
    std::string lastDomain;

private:
    CallRecordingConnector() = default;

    std::string failure(const std::shared_ptr<NSError>& error) {
        if (!error) {
            return "(none)";
        }
        lastDomain = error->domain();
        return std::to_string(error->code()) + " " + error->localizedDescription();
    }
};
