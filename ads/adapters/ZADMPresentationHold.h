// What an adapter keeps while its full-screen ad is up: itself and its connector. An
// application may let go of its interstitial as soon as it hears the ad will present, and
// the manager, the connector and the adapter would go with it while the ad is still on
// screen; held, the adapter lives to tell the dismissal to a connector that still exists.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>
#include <utility>

class ZADMAdNetworkConnector;

class ZADMPresentationHold {
public:
    // What was held, handed to the caller's scope.
    struct Held {
        std::shared_ptr<NSObject> adapter;
        std::shared_ptr<ZADMAdNetworkConnector> connector;
    };

    void hold(std::shared_ptr<NSObject> adapter,
              std::shared_ptr<ZADMAdNetworkConnector> connector) {
        held_ = {std::move(adapter), std::move(connector)};
    }
    const std::shared_ptr<ZADMAdNetworkConnector>& connector() const { return held_.connector; }
    // Empties the hold; what it held lives as long as the result.
    Held take() { return std::exchange(held_, {}); }
    // Empties the hold; what it held goes on the main queue's next turn, never inside the
    // call that let go (a connector's own call may be what asked the adapter to stop).
    void releaseLater();

private:
    Held held_;
};
