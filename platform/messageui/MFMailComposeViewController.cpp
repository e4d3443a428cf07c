#include "platform/messageui/MFMailComposeViewController.h"

#include "platform/base/Clock.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string_view>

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

// A mail account is one address, as long as a mail server takes a path at most; a longer
// one could only be a damaged or hostile setting.
constexpr size_t kMaxAddressBytes = 254;

// The setting as one mailbox ("ann@example.org" or "Ann <ann@example.org>"), or nothing when
// it is not exactly one plausible address: a list or a group, no domain, or a local part
// beyond ASCII, which no 7-bit header can carry (a domain beyond ASCII GMime writes in its
// ASCII form, a name as an encoded word).
GObjectPtr<InternetAddress> singleMailbox(const std::string& text) {
    if (text.size() > kMaxAddressBytes) {
        return nullptr;
    }
    GObjectPtr<InternetAddressList> list(internet_address_list_parse(nullptr, text.c_str()));
    if (!list || internet_address_list_length(list.get()) != 1) {
        return nullptr;
    }
    InternetAddress* address = internet_address_list_get_address(list.get(), 0);
    if (!INTERNET_ADDRESS_IS_MAILBOX(address)) {
        return nullptr;
    }
    const std::string_view spec =
        internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
    const size_t at = spec.rfind('@');
    if (at == 0 || at == std::string_view::npos || at + 1 == spec.size() ||
        std::any_of(spec.begin(), spec.begin() + static_cast<long>(at),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        return nullptr;
    }
    return GObjectPtr<InternetAddress>(INTERNET_ADDRESS(g_object_ref(address)));
}

// The home's mail account ("mailAddress" in the message settings), or the default, also
// in place of an account that is not one address.
GObjectPtr<InternetAddress> sender(const std::string& account) {
    if (!account.empty()) {
        if (auto mailbox = singleMailbox(account)) {
            return mailbox;
        }
        NSLog("MFMailComposeViewController: the home's mail address %@ is not one address of at "
              "most %d bytes; the mail is from %@",
              NSLogExcerpt(account), static_cast<int>(kMaxAddressBytes), kDefaultSender);
    }
    return GObjectPtr<InternetAddress>(internet_address_mailbox_new(nullptr, kDefaultSender));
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
    internet_address_list_add(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_FROM),
                              sender(settingText("mailAddress")).get());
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
    // 7-bit and short. It is HTML only when the app gave HTML: what the user types into an
    // empty sheet is plain text, whatever the app said of the nothing it gave.
    const bool html = isHTML_ && !body_.empty();
    GObjectPtr<GMimeTextPart> body(g_mime_text_part_new_with_subtype(html ? "html" : "plain"));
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
