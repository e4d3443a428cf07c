#include "platform/messageui/MFMailComposeViewController.h"

#include "platform/base/Clock.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/PlistValue.h"

#include <gmime/gmime.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace {
// Whose the mail is when the home names no account, and the domain of message ids.
constexpr const char* kDefaultSender = "user@localhost";
constexpr const char* kMessageIdDomain = "localhost";

template <typename T> struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;
struct GFree {
    void operator()(void* memory) const { g_free(memory); }
};

// The home's mail account ("mailAddress" in the message settings), or the default.
std::string senderAddress() {
    std::shared_ptr<NSError> error;
    auto contents = NSPropertyListSerialization::propertyListWithContentsOfFile(
        stringByAppendingPathComponent(NSHomeDirectory(), "Library/Preferences/MessageUI.plist"),
        &error, NSPropertyListSerialization::kMaxSettingsFileLength);
    const PlistValue::Dictionary* settings = contents ? contents->dictionary() : nullptr;
    if (settings) {
        if (auto found = settings->find("mailAddress"); found != settings->end()) {
            if (const std::string* address = found->second.string(); address && !address->empty()) {
                return *address;
            }
        }
    }
    return kDefaultSender;
}

void addMailboxes(GMimeMessage* message, GMimeAddressType type,
                  const std::vector<std::string>& addresses) {
    InternetAddressList* list = g_mime_message_get_addresses(message, type);
    for (const auto& address : addresses) {
        GObjectPtr<InternetAddress> mailbox(internet_address_mailbox_new(nullptr, address.c_str()));
        internet_address_list_add(list, mailbox.get());
    }
}
} // namespace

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
    static std::once_flag initialised;
    std::call_once(initialised, [] { g_mime_init(); });

    GObjectPtr<GMimeMessage> message(g_mime_message_new(TRUE));
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_FROM, {senderAddress()});
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_TO, toRecipients_);
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_CC, ccRecipients_);
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_BCC, bccRecipients_);
    // A line break in the subject would start another header.
    g_mime_message_set_subject(message.get(), headerValue(subject_).c_str(), "utf-8");
    const double since1970 = Clock::current().dateNow() + Clock::kReferenceDateSince1970;
    GDateTime* date = g_date_time_new_from_unix_utc(static_cast<gint64>(std::floor(since1970)));
    g_mime_message_set_date(message.get(), date);
    g_date_time_unref(date);
    std::unique_ptr<char, GFree> id(g_mime_utils_generate_message_id(kMessageIdDomain));
    g_mime_message_set_message_id(message.get(), id.get());

    // The body as the sheet holds it, UTF-8, in whichever transfer encoding keeps every line
    // 7-bit and short.
    GObjectPtr<GMimeTextPart> body(g_mime_text_part_new_with_subtype(isHTML_ ? "html" : "plain"));
    const std::string text = bodyText();
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
    GObjectPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(body.get()), content.get());
    g_mime_text_part_set_charset(body.get(), "utf-8");
    g_mime_part_set_content_encoding(GMIME_PART(body.get()),
                                     g_mime_part_get_best_content_encoding(
                                         GMIME_PART(body.get()), GMIME_ENCODING_CONSTRAINT_7BIT));
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(body.get()));

    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    std::unique_ptr<char, GFree> written(
        g_mime_object_to_string(GMIME_OBJECT(message.get()), options));
    g_mime_format_options_free(options);
    return written ? std::string(written.get()) : std::string();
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
