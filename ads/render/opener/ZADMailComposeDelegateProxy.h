// The delegate of a mail composer an ad opened: it forwards the composer's end to its own
// delegate (the opener) when it has one, and otherwise takes the composer down itself.
// It lives while its composer is in use. Main thread.
#pragma once

#include "ads/render/opener/ZADComposeDelegateProxy.h"
#include "platform/messageui/MFMailComposeViewControllerDelegate.h"

#include <memory>

class MFMailComposeViewController;

class ZADMailComposeDelegateProxy : public ZADComposeDelegateProxy,
                                    public MFMailComposeViewControllerDelegate {
    NS_OBJECT(ZADMailComposeDelegateProxy)
public:
    // A new proxy, the composer's delegate from now on.
    static std::shared_ptr<ZADMailComposeDelegateProxy>
    associatedDelegateProxyForController(const std::shared_ptr<MFMailComposeViewController>& sheet);

    std::shared_ptr<MFMailComposeViewController> mailComposeViewController() const;
    void setMailComposeViewController(std::shared_ptr<MFMailComposeViewController> sheet);
    // Held weakly.
    std::shared_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate() const {
        return mailComposeDelegate_.lock();
    }
    void setMailComposeDelegate(std::weak_ptr<MFMailComposeViewControllerDelegate> delegate) {
        mailComposeDelegate_ = std::move(delegate);
    }

    void
    mailComposeControllerDidFinishWithResultError(MFMailComposeViewController& controller,
                                                  MFMailComposeResult result,
                                                  const std::shared_ptr<NSError>& error) override;

protected:
    void attach(ComposeSheetViewController& sheet) override;
    void detach(ComposeSheetViewController& sheet) override;
    void forgetDelegate() override { mailComposeDelegate_.reset(); }

private:
    ZADMailComposeDelegateProxy() = default;

    std::weak_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate_;
};
