// What the store product sheet tells the screen that presented it. Optional: the default
// body is what an absent method means.
#pragma once

class SKStoreProductViewController;

class SKStoreProductViewControllerDelegate {
public:
    virtual ~SKStoreProductViewControllerDelegate() = default;
    // The user is done with the sheet (its "Done" button); the delegate dismisses it.
    virtual void productViewControllerDidFinish(SKStoreProductViewController& viewController) {}
};
