/*
 * Holds a text message's recipients and body and hands the shared sheet its single "To" field.
 * Send writes them to the outbox and tells the delegate Sent or Failed; Cancel tells it Cancelled.
 */
#include "platform/messageui/MFMessageComposeViewController.h"

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"

bool MFMessageComposeViewController::canSendText() {
    return serviceIsSetUp("canSendText");
}

void MFMessageComposeViewController::setRecipients(std::vector<std::string> recipients) {
    recipients_ = std::move(recipients);
    refresh();
}

void MFMessageComposeViewController::setBody(std::string body) {
    body_ = std::move(body);
    showBody(body_);
}

std::vector<std::pair<std::string, std::string>> MFMessageComposeViewController::fields() const {
    return {{"To", headerValue(recipientList(recipients_))}};
}

std::string MFMessageComposeViewController::messageText() const {
    // The one field is always present. Lines end in LF only: "To: a, b", an empty line, then the
    // body.
    return "To: " + fields().front().second + "\n\n" + bodyText();
}

void MFMessageComposeViewController::cancel() {
    finish(MessageComposeResult::Cancelled);
}

void MFMessageComposeViewController::send() {
    std::shared_ptr<NSError> error;
    if (writeToOutbox("message", "txt", messageText(), &error).empty()) {
        NSLog("%@", error->localizedDescription());
        finish(MessageComposeResult::Failed);
    } else {
        finish(MessageComposeResult::Sent);
    }
}

void MFMessageComposeViewController::finish(MessageComposeResult result) {
    // Held across the call so a delegate that drops its last reference to the controller does not
    // destroy it mid-call.
    const auto keepAlive = self<MFMessageComposeViewController>();
    if (auto delegate = delegate_.lock()) {
        delegate->messageComposeViewControllerDidFinishWithResult(*this, result);
    }
}
