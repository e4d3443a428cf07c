/*
 * Closes a store sheet an ad showed. One shared delegate serves every sheet. When "Done" is
 * tapped, a sheet under an overlay proxy gives the screen back through that proxy; any other sheet
 * is dismissed by the screen that presented it, and that screen then takes first responder again.
 */
#include "ads/render/opener/ZADSKStoreProductViewControllerDelegate.h"

#include "ads/render/overlays/ZADOverlayProxy.h"
#include "platform/storekit/SKStoreProductViewController.h"

std::shared_ptr<ZADSKStoreProductViewControllerDelegate>
ZADSKStoreProductViewControllerDelegate::sharedInstance() {
    static const auto shared = make<ZADSKStoreProductViewControllerDelegate>();
    return shared;
}

void ZADSKStoreProductViewControllerDelegate::productViewControllerDidFinish(
    SKStoreProductViewController& viewController) {
    auto sheet = viewController.self<SKStoreProductViewController>();
    // Leaving through the proxy lets the sheet's intermission hear it go, which a direct dismissal
    // would not.
    if (auto proxy = ZADOverlayProxy::overlayProxyForViewController(sheet)) {
        proxy->relinquishScreenWithCompletion(nullptr);
        return;
    }
    auto presenting = sheet->presentingViewController();
    if (!presenting) {
        return;
    }
    presenting->dismissViewControllerAnimatedCompletion(
        true, [weak = std::weak_ptr<UIViewController>(presenting)] {
            if (auto screen = weak.lock()) {
                screen->becomeFirstResponder();
            }
        });
}
