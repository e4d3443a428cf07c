/*
 * Keeps a compose-sheet delegate proxy alive for exactly as long as its sheet holds it. The sheet
 * holds the proxy strongly under an association key, and the proxy sees the sheet only weakly.
 * setSheet moves both the hold and the delegate wiring from one sheet to the next. stopProxying
 * and the deferred dismissal end that hold, each keeping the proxy alive while it runs.
 */
#include "ads/render/opener/ZADComposeDelegateProxy.h"

#include "platform/dispatch/dispatch.h"
#include "platform/messageui/ComposeSheetViewController.h"

namespace {
constexpr const char* kProxyAssociationKey = "ZADComposeDelegateProxy";
} // namespace

void ZADComposeDelegateProxy::setSheet(std::shared_ptr<ComposeSheetViewController> sheet) {
    auto current = sheet_.lock();
    // Re-setting the same sheet, or null over an already expired one, returns early, so the sheet
    // is never detached and re-attached to itself.
    if (sheet == current) {
        return;
    }
    // Dropping the composer's hold may be the last one.
    auto keepAlive = self<ZADComposeDelegateProxy>();
    if (current) {
        detach(*current);
        current->setAssociatedObject(kProxyAssociationKey, nullptr);
    }
    sheet_ = sheet;
    if (sheet) {
        attach(*sheet);
        sheet->setAssociatedObject(kProxyAssociationKey, keepAlive);
    }
}

void ZADComposeDelegateProxy::stopProxying() {
    // setSheet(nullptr) can drop the sheet's last hold, so this reference keeps the proxy alive
    // until forgetDelegate has run.
    auto keepAlive = self<ZADComposeDelegateProxy>();
    setSheet(nullptr);
    forgetDelegate();
}

void ZADComposeDelegateProxy::dismissSheetThenStopProxying() {
    // Only a weak pointer is captured, so the queued block does not extend the proxy's life; if
    // the sheet let go of it first, the block does nothing.
    dispatch_async(dispatch_get_main_queue(), [weak = weakSelf<ZADComposeDelegateProxy>()] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        auto sheet = self->sheet();
        auto presenting = sheet ? sheet->presentingViewController() : nullptr;
        // With no sheet, or a sheet no longer presented, there is nothing to dismiss, so proxying
        // stops at once.
        if (!presenting) {
            self->stopProxying();
            return;
        }
        presenting->dismissViewControllerAnimatedCompletion(true, [weak] {
            if (auto self = weak.lock()) {
                self->stopProxying();
            }
        });
    });
}
