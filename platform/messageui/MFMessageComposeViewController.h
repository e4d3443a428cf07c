// The text message composer: the recipients and the body prefilled by the app, sent (into
// the home's Outbox/ as "message-<n>.txt": a "To:" line, a blank line, the body) or
// cancelled by the user; the delegate hears which.
#pragma once

#include "platform/messageui/ComposeSheetViewController.h"
#include "platform/messageui/MFMessageComposeViewControllerDelegate.h"

#include <memory>
#include <string>
#include <vector>

class MFMessageComposeViewController : public ComposeSheetViewController {
    NS_OBJECT(MFMessageComposeViewController)
public:
    static std::shared_ptr<MFMessageComposeViewController> init() {
        return make<MFMessageComposeViewController>();
    }
    static std::shared_ptr<MFMessageComposeViewController> alloc() { return init(); }

    // Whether the home has a message service set up ("canSendText").
    static bool canSendText();

    // Held weakly.
    std::shared_ptr<MFMessageComposeViewControllerDelegate> messageComposeDelegate() const {
        return delegate_.lock();
    }
    void setMessageComposeDelegate(std::weak_ptr<MFMessageComposeViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::vector<std::string>& recipients() const { return recipients_; }
    void setRecipients(std::vector<std::string> recipients);
    const std::string& body() const { return body_; }
    void setBody(std::string body);

    // The message as it is written into the outbox.
    std::string messageText() const;

protected:
    MFMessageComposeViewController() = default;

    std::string sheetTitle() const override { return "New Message"; }
    std::vector<std::pair<std::string, std::string>> fields() const override;
    std::string initialBody() const override { return body_; }
    void cancel() override;
    void send() override;

private:
    void finish(MessageComposeResult result);

    std::weak_ptr<MFMessageComposeViewControllerDelegate> delegate_;
    std::vector<std::string> recipients_;
    std::string body_;
};
