/*
 * Turns on the engine's default purchase flow with a delegate that logs each paid purchase and
 * then finishes its transaction. One delegate is made on first use and kept in a function-local
 * static, so enabling again hands the flow the same object. A registered process reset drops it
 * between tests, and the next enable makes a fresh one.
 */
#include "harness/ads/ScenarioPurchases.h"

#include "ads/render/public/ZADDefaultInAppPurchase.h"
#include "ads/render/public/ZADDefaultInAppPurchaseDelegate.h"
#include "harness/ads/HarnessAdsResetStage.h"
#include "harness/ads/ScenarioAdLoads.h"
#include "platform/base/NSObject.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/EventLog.h"

#include <memory>

namespace {

class DeliveringPurchaseDelegate : public NSObject, public ZADDefaultInAppPurchaseDelegate {
    NS_OBJECT(DeliveringPurchaseDelegate)
public:
    void userDidPayForPurchase(const std::shared_ptr<ZADDefaultInAppPurchase>& purchase) override {
        EventLog::record("purchase", "delivered " + purchase->productID());
        purchase->finishTransaction();
    }
};

// The flow holds its delegate; this keeps the one made, so a second "on" changes nothing.
std::shared_ptr<DeliveringPurchaseDelegate>& deliveringDelegate() {
    static std::shared_ptr<DeliveringPurchaseDelegate> delegate;
    return delegate;
}

} // namespace

ErrorOr<void> ScenarioPurchases::checkArguments(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1 || arguments[0] != "on") {
        // Error code 2 in the ad-loads domain; no words, extra words and any other word are all
        // refused alike.
        return makeError(ScenarioAdLoadsErrorDomain, 2, "purchase-flow knows only \"on\"");
    }
    return {};
}

void ScenarioPurchases::enableDefaultPurchaseFlow() {
    auto& delegate = deliveringDelegate();
    if (!delegate) {
        delegate = std::make_shared<DeliveringPurchaseDelegate>();
    }
    ZADDefaultInAppPurchase::enableDefaultPurchaseFlowWithDelegate(delegate);
}

void ScenarioPurchases::resetForTesting() {
    deliveringDelegate().reset();
}

namespace {
// Registered at static initialisation in the harness ads reset stage, so resetForTesting runs with
// that stage's other resets.
const ProcessResets::Registration kScenarioPurchasesReset(kHarnessAdsResetStage,
                                                          &ScenarioPurchases::resetForTesting);
} // namespace
