// The one delegate of every store sheet an ad shows: "Done" takes the sheet down through
// its overlay proxy (leaving the slot's intermission), or, for a sheet without one,
// through the screen that presented it, which then takes the keys again. Main thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/storekit/SKStoreProductViewControllerDelegate.h"

#include <memory>

class ZADSKStoreProductViewControllerDelegate : public NSObject,
                                                public SKStoreProductViewControllerDelegate {
    NS_OBJECT(ZADSKStoreProductViewControllerDelegate)
public:
    static std::shared_ptr<ZADSKStoreProductViewControllerDelegate> sharedInstance();

    void productViewControllerDidFinish(SKStoreProductViewController& viewController) override;

private:
    ZADSKStoreProductViewControllerDelegate() = default;
};
