// The mail composer: the recipients, the subject and the body prefilled by the app, sent
// (into the home's Outbox/ as "mail-<n>.eml", an RFC 5322 message written by GMime: from the
// home's mail account, dated by the clock, with a message id of its own) or cancelled by the
// user; the delegate hears which. Drafts are not kept, so a mail is never "saved" here.
#pragma once

#include "platform/messageui/ComposeSheetViewController.h"
#include "platform/messageui/MFMailComposeViewControllerDelegate.h"

#include <memory>
#include <string>
#include <vector>

class MFMailComposeViewController : public ComposeSheetViewController {
    NS_OBJECT(MFMailComposeViewController)
public:
    static std::shared_ptr<MFMailComposeViewController> init() {
        return make<MFMailComposeViewController>();
    }
    static std::shared_ptr<MFMailComposeViewController> alloc() { return init(); }

    // Whether the home has a mail account set up ("canSendMail").
    static bool canSendMail();

    // Held weakly.
    std::shared_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate() const {
        return delegate_.lock();
    }
    void setMailComposeDelegate(std::weak_ptr<MFMailComposeViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::string& subject() const { return subject_; }
    void setSubject(std::string subject);
    const std::vector<std::string>& toRecipients() const { return toRecipients_; }
    void setToRecipients(std::vector<std::string> recipients);
    // Shown and written only when there are any.
    const std::vector<std::string>& ccRecipients() const { return ccRecipients_; }
    void setCcRecipients(std::vector<std::string> recipients);
    const std::vector<std::string>& bccRecipients() const { return bccRecipients_; }
    void setBccRecipients(std::vector<std::string> recipients);
    const std::string& messageBody() const { return body_; }
    bool isHTML() const { return isHTML_; }
    // The body is sent as HTML when it is HTML and not empty; else, as what the user typed
    // into an empty sheet is, as plain text.
    void setMessageBodyIsHTML(std::string body, bool isHTML);

    // The message as it is written into the outbox: its headers, then the body as the user
    // left it, lines ended by CR LF.
    std::string messageText() const;

protected:
    MFMailComposeViewController() = default;

    std::string sheetTitle() const override;
    std::vector<std::pair<std::string, std::string>> fields() const override;
    std::string initialBody() const override { return body_; }
    void cancel() override;
    void send() override;

private:
    void finish(MFMailComposeResult result, const std::shared_ptr<NSError>& error);

    std::weak_ptr<MFMailComposeViewControllerDelegate> delegate_;
    std::string subject_;
    std::vector<std::string> toRecipients_;
    std::vector<std::string> ccRecipients_;
    std::vector<std::string> bccRecipients_;
    std::string body_;
    bool isHTML_ = false;
};
