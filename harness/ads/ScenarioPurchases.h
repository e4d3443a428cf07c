// What a scenario's "purchase-flow on" turns on: the engine's default purchase flow, with
// an application delegate that delivers every paid purchase at once (a "purchase:
// delivered PRODUCT" line in the event log) and finishes it, so the ad's report and the
// conversion ping follow the user's "Buy". The app itself handles no purchases: without
// this, a purchase ad's click only logs that no one handles it. Main thread only.
#pragma once

class ScenarioPurchases {
public:
    static void enableDefaultPurchaseFlow();
    // The flow's delegate goes (between tests).
    static void resetForTesting();
};
