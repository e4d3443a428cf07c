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
    if (auto running = runningPurchase_.lock(); running && !running->hasEnded()) {
        if (!std::exchange(refusalLogged_, true)) {
            NSLog("ZADOpenerPurchaseAction: purchases refused while one runs");
        }
        return;
    }
    // A touch made once the user was done with the last purchase, while the application
    // still finished it, counts for the next one.
    if (touchesAtLastEnd_) {
        auto adView = context().adView();
        if (!adView || adView->touches() == *touchesAtLastEnd_) {
            if (!std::exchange(tapRefusalLogged_, true)) {
                NSLog("ZADOpenerPurchaseAction: purchases refused until the user taps the ad "
                      "again");
            }
            return;
        }
        touchesAtLastEnd_.reset();
    }
    auto purchase = ZADInAppPurchase::initWithViewController(
        std::dynamic_pointer_cast<ZADViewController>(context().viewController()));
    purchase->setProductID(productID);
    purchase->setQuantity(quantity);
    purchase->setReportingURLStringFormats(reportingURLStringFormats);
    purchase->setEndHandler([weak = weakSelf<ZADOpenerPurchaseAction>()] {
        if (auto self = weak.lock()) {
            self->purchaseDidEnd();
        }
    });
    runningPurchase_ = purchase;
    refusalLogged_ = false;
    slot->didReceiveInAppPurchase(purchase);
    context().didOpenInApp();
}

void ZADOpenerPurchaseAction::purchaseDidEnd() {
    auto adView = context().adView();
    touchesAtLastEnd_ = adView ? adView->touches() : 0;
    tapRefusalLogged_ = false;
}
