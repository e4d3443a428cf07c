// Where a slot hands the in-app purchase of its ad: to the engine's default purchase flow
// while the application has it on, else to the slot delegate's in-app purchase delegate.
#pragma once

#include <memory>

class ZADInAppPurchase;
class ZADInAppPurchaseDelegate;
class ZADSlotDelegate;

namespace ZADSlotInAppPurchase {

// The default flow while it is on, else the slot delegate's answer (the delegate may be
// null), else null.
std::shared_ptr<ZADInAppPurchaseDelegate>
inAppPurchaseDelegate(const std::shared_ptr<ZADSlotDelegate>& slotDelegate);
// On the main thread, the delegate gets the purchase; without one the purchase is dropped
// with a public log line (kNoDelegateMessage).
void didReceiveInAppPurchase(const std::shared_ptr<ZADSlotDelegate>& slotDelegate,
                             const std::shared_ptr<ZADInAppPurchase>& purchase);

// The default purchase flow says it is on (a flow) or off (null). Main thread.
void setDefaultPurchaseFlow(const std::shared_ptr<ZADInAppPurchaseDelegate>& flow);

inline constexpr const char* kNoDelegateMessage =
    "You must set the in-app purchase delegate. Transaction cannot be completed.";

} // namespace ZADSlotInAppPurchase
