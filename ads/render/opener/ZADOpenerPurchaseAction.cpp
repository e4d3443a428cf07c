#include "ads/render/opener/ZADOpenerPurchaseAction.h"

#include "ads/core/slot/ZADAdPurchases.h"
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
    // Kept by the slot for its ad, whichever of the ad's screens this opener acts for.
    const auto& purchases = slot->adPurchases();
    if (auto running = purchases->running.lock(); running && !running->hasEnded()) {
        if (!std::exchange(purchases->runningRefusalLogged, true)) {
            NSLog("ZADOpenerPurchaseAction: purchases refused while one runs");
        }
        return;
    }
    // A touch made once the user was done with the last purchase, while the application
    // still finished it, counts for the next one; a touch of an earlier ad of the slot
    // does not (the view forgets it when a new page loads).
    if (purchases->touchAtLastEnd) {
        auto adView = context().adView();
        if (!adView || !adView->isTouched() || adView->lastTouch() <= *purchases->touchAtLastEnd) {
            if (!std::exchange(purchases->tapRefusalLogged, true)) {
                NSLog("ZADOpenerPurchaseAction: purchases refused until the user taps the ad "
                      "again");
            }
            return;
        }
        purchases->touchAtLastEnd.reset();
    }
    auto purchase = ZADInAppPurchase::initWithViewController(
        std::dynamic_pointer_cast<ZADViewController>(context().viewController()));
    purchase->setProductID(productID);
    purchase->setQuantity(quantity);
    purchase->setReportingURLStringFormats(reportingURLStringFormats);
    // Its end makes the slot's next purchase wait, even one of a new ad.
    purchase->setEndHandler([weak = std::weak_ptr(purchases)] {
        if (auto ended = weak.lock()) {
            ended->touchAtLastEnd = ZADAdView::latestTouchOfAnyAdView();
            ended->tapRefusalLogged = false;
        }
    });
    purchases->running = purchase;
    purchases->runningRefusalLogged = false;
    slot->didReceiveInAppPurchase(purchase);
    context().didOpenInApp();
}
