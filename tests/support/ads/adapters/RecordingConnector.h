// The connector of one mediation attempt as a network's adapter sees it, for adapter tests:
// the entry's credentials as a test sets them, and what the adapter tells it, in order
// ("failed <domain> <code> <message>", "view"). Main thread.
#pragma once

#include "ads/mediation/ZADMAdNetworkConnector.h"
#include "platform/foundation/NSError.h"

#include <memory>
#include <string>
#include <vector>

class RecordingConnector : public ZADMAdNetworkConnector {
public:
    static std::shared_ptr<RecordingConnector> withCredentials(PlistValue::Dictionary credentials) {
        auto connector = std::shared_ptr<RecordingConnector>(new RecordingConnector);
        connector->credentials_ = std::move(credentials);
        return connector;
    }
    const std::optional<PlistValue::Dictionary>& credentials() const override {
        return credentials_;
    }
    void adapterDidFailAd(ZADMAdNetworkAdapter&, const std::shared_ptr<NSError>& error) override {
        heard.push_back("failed " + error->domain() + " " + std::to_string(error->code()) + " " +
                        error->localizedDescription());
    }
    void adapterDidReceiveAdView(ZADMAdNetworkAdapter&, const std::shared_ptr<UIView>& view) override {
        heard.push_back("view");
        views.push_back(view);
    }

    std::optional<PlistValue::Dictionary> credentials_;
    std::vector<std::string> heard;
    std::vector<std::shared_ptr<UIView>> views;
};
