#include "ads/render/opener/ZADOpenerPurchaseAction.h"

#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/public/ZADInAppPurchase.h"
#include "ads/render/screens/ZADViewController.h"
#include "platform/foundation/NSLog.h"

#include <utility>

void ZADOpenerPurchaseAction::openProductIDQuantityReportingURLStringFormats(
    const std::string& productID, long quantity,
    const std::vector<std::string>& reportingURLStringFormats) {
    auto slot = context().slot();
    if (!slot) {
        return;
    }
    if (auto running = runningPurchase_.lock(); running && !running->hasEnded()) {
        if (!std::exchange(refusalLogged_, true)) {
            NSLog("ZADOpenerPurchaseAction: purchases refused while one runs");
        }
        return;
    }
    auto purchase = ZADInAppPurchase::initWithViewController(
        std::dynamic_pointer_cast<ZADViewController>(context().viewController()));
    purchase->setProductID(productID);
    purchase->setQuantity(quantity);
    purchase->setReportingURLStringFormats(reportingURLStringFormats);
    runningPurchase_ = purchase;
    refusalLogged_ = false;
    slot->didReceiveInAppPurchase(purchase);
    context().didOpenInApp();
}
