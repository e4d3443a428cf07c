// What a scenario's "purchase-flow on" turns on: the engine's default purchase flow, with
// an application delegate that delivers every paid purchase at once (a "purchase:
// delivered PRODUCT" line in the event log) and finishes it, so the ad's report and the
// conversion ping follow the user's "Buy". The app itself handles no purchases: without
// this, a purchase ad's click only logs that no one handles it. Main thread only.
#pragma once

#include "platform/foundation/ErrorOr.h"

#include <string>
#include <vector>

class ScenarioPurchases {
public:
    static constexpr const char* kUsage = "purchase-flow on";
    // Refuses any word but "on", before the scenario starts.
    static ErrorOr<void> checkArguments(const std::vector<std::string>& arguments);
    static void enableDefaultPurchaseFlow();
    // The flow's delegate goes (between tests).
    static void resetForTesting();
};
