#include "platform/messageui/MFMailComposeViewController.h"

#include "platform/foundation/NSError.h"

bool MFMailComposeViewController::canSendMail() {
    return serviceIsSetUp("canSendMail");
}

void MFMailComposeViewController::setSubject(std::string subject) {
    subject_ = std::move(subject);
    refresh();
}

void MFMailComposeViewController::setToRecipients(std::vector<std::string> recipients) {
    toRecipients_ = std::move(recipients);
    refresh();
}

void MFMailComposeViewController::setCcRecipients(std::vector<std::string> recipients) {
    ccRecipients_ = std::move(recipients);
    refresh();
}

void MFMailComposeViewController::setBccRecipients(std::vector<std::string> recipients) {
    bccRecipients_ = std::move(recipients);
    refresh();
}

void MFMailComposeViewController::setMessageBodyIsHTML(std::string body, bool isHTML) {
    body_ = std::move(body);
    isHTML_ = isHTML;
    showBody(body_);
}

std::string MFMailComposeViewController::sheetTitle() const {
    return subject_.empty() ? "New Message" : headerValue(subject_);
}

std::vector<std::pair<std::string, std::string>> MFMailComposeViewController::fields() const {
    std::vector<std::pair<std::string, std::string>> shown = {
        {"To", headerValue(recipientList(toRecipients_))}};
    for (const auto& [name, recipients] :
         {std::pair{"Cc", &ccRecipients_}, std::pair{"Bcc", &bccRecipients_}}) {
        if (!recipients->empty()) {
            shown.emplace_back(name, headerValue(recipientList(*recipients)));
        }
    }
    shown.emplace_back("Subject", headerValue(subject_));
    return shown;
}

std::string MFMailComposeViewController::messageText() const {
    std::string text;
    for (const auto& [name, value] : fields()) {
        text += name + ": " + value + "\r\n";
    }
    text += "MIME-Version: 1.0\r\n";
    text += std::string("Content-Type: ") + (isHTML_ ? "text/html" : "text/plain") +
            "; charset=UTF-8\r\n\r\n";
    return text + bodyText();
}

void MFMailComposeViewController::cancel() {
    finish(MFMailComposeResult::Cancelled, nullptr);
}

void MFMailComposeViewController::send() {
    std::shared_ptr<NSError> error;
    if (writeToOutbox("mail", "eml", messageText(), &error).empty()) {
        finish(MFMailComposeResult::Failed, error);
    } else {
        finish(MFMailComposeResult::Sent, nullptr);
    }
}

void MFMailComposeViewController::finish(MFMailComposeResult result,
                                         const std::shared_ptr<NSError>& error) {
    const auto keepAlive = self<MFMailComposeViewController>();
    if (auto delegate = delegate_.lock()) {
        delegate->mailComposeControllerDidFinishWithResultError(*this, result, error);
    }
}
