/*
 * Wires a mail composer to a proxy through the shared base. The factory makes a proxy and gives it
 * the sheet, which makes the proxy the sheet's delegate and lets the sheet keep it alive. The
 * finish callback then either goes to the proxy's own delegate or, when there is none, ends in the
 * base's deferred dismissal.
 */
#include "ads/render/opener/ZADMailComposeDelegateProxy.h"

#include "platform/messageui/MFMailComposeViewController.h"

std::shared_ptr<ZADMailComposeDelegateProxy>
ZADMailComposeDelegateProxy::associatedDelegateProxyForController(
    const std::shared_ptr<MFMailComposeViewController>& sheet) {
    auto proxy = make<ZADMailComposeDelegateProxy>();
    proxy->setMailComposeViewController(sheet);
    return proxy;
}

std::shared_ptr<MFMailComposeViewController>
ZADMailComposeDelegateProxy::mailComposeViewController() const {
    // The cast relies on this class only storing mail composers through
    // setMailComposeViewController.
    return std::static_pointer_cast<MFMailComposeViewController>(sheet());
}

void ZADMailComposeDelegateProxy::setMailComposeViewController(
    std::shared_ptr<MFMailComposeViewController> sheet) {
    setSheet(std::move(sheet));
}

void ZADMailComposeDelegateProxy::mailComposeControllerDidFinishWithResultError(
    MFMailComposeViewController& controller, MFMailComposeResult result,
    const std::shared_ptr<NSError>& error) {
    // The delegate is held weakly, so one that has been destroyed counts as none and the proxy
    // dismisses the sheet itself.
    if (auto delegate = mailComposeDelegate_.lock()) {
        delegate->mailComposeControllerDidFinishWithResultError(controller, result, error);
        return;
    }
    dismissSheetThenStopProxying();
}

void ZADMailComposeDelegateProxy::attach(ComposeSheetViewController& sheet) {
    // The proxy passes a strong pointer to itself; the sheet's association, not this call, is what
    // keeps it alive.
    static_cast<MFMailComposeViewController&>(sheet).setMailComposeDelegate(
        self<ZADMailComposeDelegateProxy>());
}

void ZADMailComposeDelegateProxy::detach(ComposeSheetViewController& sheet) {
    static_cast<MFMailComposeViewController&>(sheet).setMailComposeDelegate({});
}
