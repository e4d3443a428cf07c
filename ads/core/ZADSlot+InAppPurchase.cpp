/*
 * Routes a slot's in-app purchase to one delegate. A default purchase flow, while it is set, wins
 * over the slot delegate's own in-app purchase delegate. The purchase reaches the chosen delegate
 * on the main thread, or is dropped with a public log line when there is none.
 */
#include "ads/core/ZADSlot+InAppPurchase.h"

#include "ads/base/ZADLogger.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/public/ZADInAppPurchaseDelegate.h"

namespace {

// The flow itself is a process-wide object of the layer above; it lives while on.
std::shared_ptr<ZADInAppPurchaseDelegate>& defaultPurchaseFlow() {
    static std::shared_ptr<ZADInAppPurchaseDelegate> flow;
    return flow;
}

} // namespace

namespace ZADSlotInAppPurchase {

std::shared_ptr<ZADInAppPurchaseDelegate>
inAppPurchaseDelegate(const std::shared_ptr<ZADSlotDelegate>& slotDelegate) {
    // A set default flow is chosen even when the slot delegate would also give a delegate.
    if (auto flow = defaultPurchaseFlow()) {
        return flow;
    }
    return slotDelegate ? slotDelegate->inAppPurchaseDelegate() : nullptr;
}

void didReceiveInAppPurchase(const std::shared_ptr<ZADSlotDelegate>& slotDelegate,
                             const std::shared_ptr<ZADInAppPurchase>& purchase) {
    // The delegate is chosen on the calling thread, at the time of the call.
    auto delegate = inAppPurchaseDelegate(slotDelegate);
    if (!delegate) {
        ZADLogger::sharedInstance()->logPublicMessage(kNoDelegateMessage);
        return;
    }
    // The block keeps its own shared copies of the delegate and the purchase, so both stay alive
    // until the queued call runs.
    ZADRunOnMainThread([delegate, purchase] { delegate->didReceiveInAppPurchase(purchase); });
}

void setDefaultPurchaseFlow(const std::shared_ptr<ZADInAppPurchaseDelegate>& flow) {
    defaultPurchaseFlow() = flow;
}

} // namespace ZADSlotInAppPurchase
