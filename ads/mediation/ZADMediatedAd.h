// An ad a mediated network delivered, as the engine keeps it: the class name of the
// network's adapter and the handlers that send the network's click and impression pings
// (the mediation manager adds them when the ad wins). Main thread.
#pragma once

#include "platform/base/NSObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZADMediatedAd : public NSObject {
    NS_OBJECT(ZADMediatedAd)
public:
    using Handler = std::function<void()>;

    static std::shared_ptr<ZADMediatedAd> init() { return make<ZADMediatedAd>(); }

    void addClickHandler(Handler handler) { clickHandlers_.push_back(std::move(handler)); }
    void addImpressionHandler(Handler handler) {
        impressionHandlers_.push_back(std::move(handler));
    }
    // Run every handler of the list, in the order added.
    virtual void reportClick();
    virtual void reportImpression();

    const std::string& adNetworkClassName() const { return adNetworkClassName_; }
    void setAdNetworkClassName(std::string name) { adNetworkClassName_ = std::move(name); }

protected:
    ZADMediatedAd() = default;
    void runClickHandlers() const { runHandlers(clickHandlers_); }
    void runImpressionHandlers() const { runHandlers(impressionHandlers_); }

private:
    static void runHandlers(std::vector<Handler> handlers);

    std::vector<Handler> clickHandlers_;
    std::vector<Handler> impressionHandlers_;
    std::string adNetworkClassName_;
};
