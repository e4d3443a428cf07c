// The delegate of a text-message composer an ad opened: it forwards the composer's end to
// its own delegate (the opener) when it has one, and otherwise takes the composer down
// itself. It lives while its composer is in use. Main thread.
#pragma once

#include "ads/render/opener/ZADComposeDelegateProxy.h"
#include "platform/messageui/MFMessageComposeViewControllerDelegate.h"

#include <memory>

class MFMessageComposeViewController;

class ZADMessageComposeDelegateProxy : public ZADComposeDelegateProxy,
                                       public MFMessageComposeViewControllerDelegate {
    NS_OBJECT(ZADMessageComposeDelegateProxy)
public:
    // A new proxy, the composer's delegate from now on.
    static std::shared_ptr<ZADMessageComposeDelegateProxy> associatedDelegateProxyForController(
        const std::shared_ptr<MFMessageComposeViewController>& sheet);

    std::shared_ptr<MFMessageComposeViewController> messageComposeViewController() const;
    void setMessageComposeViewController(std::shared_ptr<MFMessageComposeViewController> sheet);
    // Held weakly.
    std::shared_ptr<MFMessageComposeViewControllerDelegate> messageComposeDelegate() const {
        return messageComposeDelegate_.lock();
    }
    void setMessageComposeDelegate(std::weak_ptr<MFMessageComposeViewControllerDelegate> delegate) {
        messageComposeDelegate_ = std::move(delegate);
    }

    void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController& controller,
                                                         MessageComposeResult result) override;

protected:
    void attach(ComposeSheetViewController& sheet) override;
    void detach(ComposeSheetViewController& sheet) override;
    void forgetDelegate() override { messageComposeDelegate_.reset(); }

private:
    ZADMessageComposeDelegateProxy() = default;

    std::weak_ptr<MFMessageComposeViewControllerDelegate> messageComposeDelegate_;
};
