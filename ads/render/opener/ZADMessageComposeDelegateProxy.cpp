/*
 * Wires a text-message composer to a proxy through the shared base. The factory makes a proxy and
 * gives it the sheet, which makes the proxy the sheet's delegate and lets the sheet keep it alive.
 * The finish callback then either goes to the proxy's own delegate or, when there is none, ends in
 * the base's deferred dismissal.
 */
#include "ads/render/opener/ZADMessageComposeDelegateProxy.h"

#include "platform/messageui/MFMessageComposeViewController.h"

std::shared_ptr<ZADMessageComposeDelegateProxy>
ZADMessageComposeDelegateProxy::associatedDelegateProxyForController(
    const std::shared_ptr<MFMessageComposeViewController>& sheet) {
    auto proxy = make<ZADMessageComposeDelegateProxy>();
    proxy->setMessageComposeViewController(sheet);
    return proxy;
}

std::shared_ptr<MFMessageComposeViewController>
ZADMessageComposeDelegateProxy::messageComposeViewController() const {
    // The cast relies on this class only storing message composers through
    // setMessageComposeViewController.
    return std::static_pointer_cast<MFMessageComposeViewController>(sheet());
}

void ZADMessageComposeDelegateProxy::setMessageComposeViewController(
    std::shared_ptr<MFMessageComposeViewController> sheet) {
    setSheet(std::move(sheet));
}

void ZADMessageComposeDelegateProxy::messageComposeViewControllerDidFinishWithResult(
    MFMessageComposeViewController& controller, MessageComposeResult result) {
    // The delegate is held weakly, so one that has been destroyed counts as none and the proxy
    // dismisses the sheet itself.
    if (auto delegate = messageComposeDelegate_.lock()) {
        delegate->messageComposeViewControllerDidFinishWithResult(controller, result);
        return;
    }
    dismissSheetThenStopProxying();
}

void ZADMessageComposeDelegateProxy::attach(ComposeSheetViewController& sheet) {
    // The proxy passes a strong pointer to itself; the sheet's association, not this call, is what
    // keeps it alive.
    static_cast<MFMessageComposeViewController&>(sheet).setMessageComposeDelegate(
        self<ZADMessageComposeDelegateProxy>());
}

void ZADMessageComposeDelegateProxy::detach(ComposeSheetViewController& sheet) {
    static_cast<MFMessageComposeViewController&>(sheet).setMessageComposeDelegate({});
}
