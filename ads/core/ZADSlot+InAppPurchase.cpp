#include "ads/core/ZADSlot+InAppPurchase.h"

#include "ads/base/ZADLogger.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADSlot.h"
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

std::shared_ptr<ZADInAppPurchaseDelegate> inAppPurchaseDelegate(const ZADSlot& slot) {
    if (auto flow = defaultPurchaseFlow()) {
        return flow;
    }
    auto delegate = slot.slotDelegate();
    return delegate ? delegate->inAppPurchaseDelegate() : nullptr;
}

void didReceiveInAppPurchase(const ZADSlot& slot,
                             const std::shared_ptr<ZADInAppPurchase>& purchase) {
    auto delegate = inAppPurchaseDelegate(slot);
    if (!delegate) {
        ZADLogger::sharedInstance()->logPublicMessage(kNoDelegateMessage);
        return;
    }
    ZADRunOnMainThread([delegate, purchase] { delegate->didReceiveInAppPurchase(purchase); });
}

void setDefaultPurchaseFlow(const std::shared_ptr<ZADInAppPurchaseDelegate>& flow) {
    defaultPurchaseFlow() = flow;
}

} // namespace ZADSlotInAppPurchase
