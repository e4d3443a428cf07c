#include "ads/render/opener/ZADOpenerPurchaseAction.h"

#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/public/ZADInAppPurchase.h"
#include "ads/render/screens/ZADViewController.h"

void ZADOpenerPurchaseAction::openProductIDQuantityReportingURLStringFormats(
    const std::string& productID, long quantity,
    const std::vector<std::string>& reportingURLStringFormats) {
    auto slot = context().slot();
    if (!slot) {
        return;
    }
    auto purchase = ZADInAppPurchase::initWithViewController(
        std::dynamic_pointer_cast<ZADViewController>(context().viewController()));
    purchase->setProductID(productID);
    purchase->setQuantity(quantity);
    purchase->setReportingURLStringFormats(reportingURLStringFormats);
    slot->didReceiveInAppPurchase(purchase);
    context().didOpenInApp();
}
