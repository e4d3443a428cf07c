#include "ads/render/opener/ZADOpenerPurchaseAction.h"

#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/adview/ZADAdView.h"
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
    if (touchesAtCancel_) {
        auto adView = context().adView();
        if (!adView || adView->touches() == *touchesAtCancel_) {
            if (!std::exchange(cancelRefusalLogged_, true)) {
                NSLog("ZADOpenerPurchaseAction: purchases refused until the user taps the ad "
                      "after a cancel");
            }
            return;
        }
        touchesAtCancel_.reset();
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
    purchase->setEndHandler([weak = weakSelf<ZADOpenerPurchaseAction>()](long status) {
        if (auto self = weak.lock()) {
            self->purchaseDidEndWithStatus(status);
        }
    });
    runningPurchase_ = purchase;
    refusalLogged_ = false;
    slot->didReceiveInAppPurchase(purchase);
    context().didOpenInApp();
}

void ZADOpenerPurchaseAction::purchaseDidEndWithStatus(long status) {
    if (status != ZADInAppPurchase::Cancel) {
        return;
    }
    auto adView = context().adView();
    touchesAtCancel_ = adView ? adView->touches() : 0;
    cancelRefusalLogged_ = false;
}
