/*
 * Drives the mail and message compose sheets through a window, simulated taps and a scratch home
 * folder, then checks what the delegate hears, what the generated mail text holds and what lands
 * in the home's Outbox folder. Each test gets its own fixture: a task environment, a home, a key
 * window with a root controller, and a recording delegate. The helpers present and tap run the
 * environment until idle, so the sheet's views, callbacks and file writes are done before anything
 * is checked. Sender address and the canSendMail/canSendText answers come from one preferences
 * plist in the home, which writeSettings replaces whole.
 */
#include "harness/TouchInjector.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/messageui/MFMessageComposeViewController.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// One mail-delegate callback: the result and the error exactly as passed, kept so a test can check
// how many callbacks came and what each said.
struct MailResult {
    MFMailComposeResult result;
    std::shared_ptr<NSError> error;
};

// Records every finish callback of either sheet kind, in order; tests assert the vector sizes to
// prove a sheet reported exactly once.
class RecordingDelegate : public MFMailComposeViewControllerDelegate,
                          public MFMessageComposeViewControllerDelegate {
public:
    std::vector<MailResult> mails;
    std::vector<MessageComposeResult> messages;
    void
    mailComposeControllerDidFinishWithResultError(MFMailComposeViewController&,
                                                  MFMailComposeResult result,
                                                  const std::shared_ptr<NSError>& error) override {
        mails.push_back({result, error});
    }
    void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController&,
                                                         MessageComposeResult result) override {
        messages.push_back(result);
    }
};

class ComposeSheetTest : public ::testing::Test {
protected:
    // present goes through rootViewController(), so a root controller must exist and the window
    // must be key and visible before any test presents a sheet.
    void SetUp() override {
        window->setRootViewController(UIViewController::init());
        window->makeKeyAndVisible();
    }
    // Presents without animation, then runs until idle so the sheet's subviews exist before labels
    // are read or taps are injected.
    void present(const std::shared_ptr<UIViewController>& sheet) {
        window->rootViewController()->presentViewControllerAnimatedCompletion(sheet, false,
                                                                              nullptr);
        environment.runUntilIdle();
    }
    // A label matching zero views or more than one fails the test, so every tap names an
    // unambiguous control. After the tap the environment runs until idle, so the delegate callback
    // and any file write have happened when the helper returns.
    void tap(const std::string& label) {
        auto views = TouchInjector::viewsWithLabel(window, label);
        ASSERT_EQ(views.size(), 1u) << label;
        TouchInjector::tapAt(TouchInjector::tapPointOfView(*views.front()));
        environment.runUntilIdle();
    }
    // Only direct subviews of the sheet's view that are UILabels are collected, in subview order;
    // tests compare whole vectors, so both order and count of labels matter.
    std::vector<std::string> labelTexts(const std::shared_ptr<UIViewController>& sheet) {
        std::vector<std::string> texts;
        for (const auto& view : sheet->view()->subviews()) {
            if (auto label = std::dynamic_pointer_cast<UILabel>(view)) {
                texts.push_back(label->text());
            }
        }
        return texts;
    }
    std::string outbox(const std::string& name) const {
        return (fs::path(home.path()) / "Outbox" / name).string();
    }
    // Binary mode keeps CRLF pairs intact, so header and body checks see the exact bytes written.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Replaces the whole preferences plist on each call; the body is inserted raw, so a caller
    // must escape XML itself, as the account test does.
    void writeSettings(const std::string& body) {
        std::ofstream(fs::path(home.path()) / "Library/Preferences/MessageUI.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" << body
            << "</plist>";
    }
    // A composer with the delegate set, a subject, two recipients and an HTML body; tests override
    // single fields of it. Setting the delegate is what makes Send and Cancel land in
    // delegate->mails.
    std::shared_ptr<MFMailComposeViewController> mail() {
        auto composer = MFMailComposeViewController::init();
        composer->setMailComposeDelegate(delegate);
        composer->setSubject("Suggestions-MixPhotos(V19)");
        composer->setToRecipients({"feedback@mixphotos.example", "second@mixphotos.example"});
        composer->setMessageBodyIsHTML("<p>Hello</p>", true);
        return composer;
    }

    TaskEnvironment environment;
    TestHome home;
    // Every sheet is presented from this window's root controller, and TouchInjector looks up
    // labels within it.
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ComposeSheetTest, TheMailSheetShowsItsFieldsAndSendLeavesTheMailInTheOutbox) {
    auto composer = mail();
    present(composer);
    EXPECT_EQ(labelTexts(composer),
              (std::vector<std::string>{"To: feedback@mixphotos.example, second@mixphotos.example",
                                        "Subject: Suggestions-MixPhotos(V19)"}));
    tap("Send");
    ASSERT_EQ(delegate->mails.size(), 1u);
    EXPECT_EQ(delegate->mails[0].result, MFMailComposeResult::Sent);
    EXPECT_FALSE(delegate->mails[0].error);
    // A well-formed message: whose, when and which it is, for whom, and its body.
    const std::string mail = read(outbox("mail-1.eml"));
    // The header ends at the first blank line, CRLF CRLF. head keeps the CRLF of its last header
    // (end + 2), so every header, the last one included, can be matched with its trailing \r\n.
    const size_t end = mail.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos) << mail;
    const std::string head = mail.substr(0, end + 2);
    EXPECT_NE(head.find("From: user@localhost\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("To: feedback@mixphotos.example, second@mixphotos.example\r\n"),
              std::string::npos)
        << head;
    EXPECT_NE(head.find("Subject: Suggestions-MixPhotos(V19)\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("MIME-Version: 1.0\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos) << head;
    // The date must be a whole header line, start of text or after a CRLF, with day and month
    // names, a four-digit year and a +0000 offset.
    EXPECT_TRUE(
        std::regex_search(head, std::regex("(^|\r\n)Date: [A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} "
                                           "\\d{4} \\d{2}:\\d{2}:\\d{2} \\+0000\r\n")))
        << head;
    // The message id sits in angle brackets, has no spaces, brackets or @ before its one @, and
    // ends in localhost.
    EXPECT_TRUE(std::regex_search(head, std::regex("\r\nMessage-Id: <[^<>@ ]+@localhost>\r\n")))
        << head;
    // Everything after the blank line is the body, ending in CRLF.
    EXPECT_EQ(mail.substr(end + 4), "<p>Hello</p>\r\n");
    // The caret waits in the body.
    EXPECT_TRUE(UIKeyboard::shared().isVisible());
    EXPECT_EQ(EventLog::entries().back(), "saved: " + outbox("mail-1.eml"));
    // A second mail never overwrites the first.
    tap("Send");
    EXPECT_TRUE(fs::exists(outbox("mail-2.eml")));
    // The second file is not a copy of the first.
    EXPECT_NE(read(outbox("mail-1.eml")), read(outbox("mail-2.eml")));
}

// Copy and blind-copy recipients are shown and written after the main ones, only when
// there are any.
TEST_F(ComposeSheetTest, CopyRecipientsAreShownAndWrittenWhenGiven) {
    auto composer = mail();
    composer->setCcRecipients({"c1@example.org", "c2@example.org"});
    composer->setBccRecipients({"b@example.org"});
    present(composer);
    EXPECT_EQ(labelTexts(composer),
              (std::vector<std::string>{"To: feedback@mixphotos.example, second@mixphotos.example",
                                        "Cc: c1@example.org, c2@example.org", "Bcc: b@example.org",
                                        "Subject: Suggestions-MixPhotos(V19)"}));
    tap("Send");
    const std::string mail = read(outbox("mail-1.eml"));
    EXPECT_NE(mail.find("To: feedback@mixphotos.example, second@mixphotos.example\r\n"
                        "Cc: c1@example.org, c2@example.org\r\n"
                        "Bcc: b@example.org\r\n"),
              std::string::npos)
        << mail;
}

TEST_F(ComposeSheetTest, ALineBreakInTheSubjectCannotAddAHeader) {
    auto composer = mail();
    // Each of CR and LF becomes a space, so "Hi\r\nBcc: ..." is written as "Hi  Bcc: ..." with two
    // spaces, and no line can start with Bcc:.
    composer->setSubject("Hi\r\nBcc: everyone@example.org");
    composer->setMessageBodyIsHTML("plain", false);
    // messageText is read without presenting the sheet, so the text is built from the composer's
    // fields alone.
    const std::string text = composer->messageText();
    EXPECT_NE(text.find("Subject: Hi  Bcc: everyone@example.org\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\nBcc:"), std::string::npos);
    EXPECT_NE(text.find("Content-Type: text/plain"), std::string::npos);
}

// The sender is the home's mail account when it names one.
TEST_F(ComposeSheetTest, TheMailIsFromTheHomesAccount) {
    writeSettings("<dict><key>mailAddress</key><string>ann@example.org</string></dict>");
    EXPECT_NE(mail()->messageText().find("From: ann@example.org\r\n"), std::string::npos);
}

// The account is one address of a sane length, written as mail headers carry it: a name
// beyond ASCII as an encoded word, a domain in its ASCII form. Anything else gives way to
// the default, said in one line, so that a damaged setting can neither make an endless
// header line nor add a header.
TEST_F(ComposeSheetTest, TheHomesAccountIsOneAddressOrTheDefault) {
    // A 10 KB local part, far past the 998-character line limit checked below.
    const std::string longAddress = std::string(10 * 1024, 'a') + "@example.org";
    const struct {
        std::string address;
        std::string from;
        bool refused;
    } cases[] = {
        {"Ann <ann@example.org>", "From: Ann <ann@example.org>\r\n", false},
        {"\u00c4nne M\u00fcller <anne@example.org>", "From: =?", false},
        {"anne@ex\u00e4mple.org", "From: anne@xn--exmple-cua.org\r\n", false},
        {"", "From: user@localhost\r\n", false},
        {"\u00e4nne@example.org", "From: user@localhost\r\n", true},
        {longAddress, "From: user@localhost\r\n", true},
        {"ann@example.org, bob@example.org", "From: user@localhost\r\n", true},
        {"friends: ann@example.org;", "From: user@localhost\r\n", true},
        {"not an address", "From: user@localhost\r\n", true},
        {"ann@example.org\r\nBcc: everyone@example.org", "From: user@localhost\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.substr(0, 60));
        std::string escaped;
        // Escaping <, > and & keeps the plist well-formed XML; unescaped, "Ann <...>" would be
        // parsed as a tag, not as the account string.
        for (char b : c.address) {
            escaped += b == '<'   ? "&lt;"
                       : b == '>' ? "&gt;"
                       : b == '&' ? "&amp;"
                                  : std::string(1, b);
        }
        writeSettings("<dict><key>mailAddress</key><string>" + escaped + "</string></dict>");
        CapturedLog log;
        const std::string text = mail()->messageText();
        // Matched after a CRLF, so the From header must start its own line, not sit inside another
        // header.
        EXPECT_NE(text.find("\r\n" + c.from), std::string::npos) << text.substr(0, 400);
        // No case may produce a Bcc header, the injection attempt included.
        EXPECT_EQ(text.find("Bcc:"), std::string::npos);
        // Every byte is ASCII: names travel as encoded words, domains in their ASCII form.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                                [](char b) { return static_cast<unsigned char>(b) < 0x80; }));
        // Lengths are measured between CRLFs; text after the last CRLF is not counted, but the
        // body ends in CRLF, so every line is covered.
        size_t longest = 0;
        for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            longest = std::max(longest, end - start);
        }
        EXPECT_LE(longest, 998u) << "the longest line a mail may have";
        // A refused setting logs exactly one line, an accepted one none; the empty setting counts
        // as accepted and falls back to the default silently.
        ASSERT_EQ(log.lines().size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_NE(log.lines()[0].find("the mail is from user@localhost"), std::string::npos)
                << log.lines()[0];
            // The log line stays short even for the 10 KB address, so the setting is not echoed in
            // full.
            EXPECT_LE(log.lines()[0].size(), 300u) << log.lines()[0];
        }
    }
}

// An HTML body goes out as HTML only when the app gave one; what the user types into an
// empty sheet, as the feedback mail's, is plain text, however the app called it.
TEST_F(ComposeSheetTest, OnlyABodyTheAppGaveAsHTMLIsSentAsHTML) {
    const struct {
        const char* given;
        bool isHTML;
        const char* typed; // null: left as given
        const char* contentType;
        const char* body;
    } cases[] = {
        {"<p>Hello</p>", true, nullptr, "text/html", "<p>Hello</p>\r\n"},
        {"", true, "2 < 3 & 4 > 1", "text/plain", "2 < 3 & 4 > 1\r\n"},
        {"", false, "typed", "text/plain", "typed\r\n"},
        {"<b>not HTML</b>", false, nullptr, "text/plain", "<b>not HTML</b>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        auto composer = mail();
        composer->setMessageBodyIsHTML(c.given, c.isHTML);
        present(composer);
        // The typed text is set on every UITextView in the sheet, standing in for the user editing
        // the body.
        if (c.typed) {
            for (const auto& view : composer->view()->subviews()) {
                if (auto text = std::dynamic_pointer_cast<UITextView>(view)) {
                    text->setText(c.typed);
                }
            }
        }
        // The text is read while the sheet is shown, then the sheet is dismissed and the
        // environment run until idle before the next case presents from the same root.
        const std::string text = composer->messageText();
        composer->dismissViewControllerAnimatedCompletion(false, nullptr);
        environment.runUntilIdle();
        EXPECT_NE(text.find(std::string("Content-Type: ") + c.contentType + "; charset=utf-8\r\n"),
                  std::string::npos)
            << text;
        // The body is everything after the first blank line.
        EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4), c.body);
    }
}

// Text beyond ASCII travels encoded, in headers and body alike.
TEST_F(ComposeSheetTest, TextBeyondAsciiIsEncoded) {
    auto composer = mail();
    composer->setSubject("Gr\u00fc\u00dfe");
    composer->setMessageBodyIsHTML("Sch\u00f6n", false);
    const std::string text = composer->messageText();
    // A non-ASCII subject becomes an encoded word starting "=?UTF-8?".
    EXPECT_NE(text.find("Subject: =?UTF-8?"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(
        text, std::regex("\r\nContent-Transfer-Encoding: (quoted-printable|base64)\r\n")))
        << text;
    EXPECT_NE(text.find("Content-Type: text/plain; charset=utf-8\r\n"), std::string::npos) << text;
    // The raw bytes of the o-umlaut appear nowhere in the text, body included.
    EXPECT_EQ(text.find("\u00f6"), std::string::npos) << text;
}

TEST_F(ComposeSheetTest, CancelWritesNothing) {
    present(mail());
    // Cancel reports exactly once with Cancelled and leaves no outbox file.
    tap("Cancel");
    ASSERT_EQ(delegate->mails.size(), 1u);
    EXPECT_EQ(delegate->mails[0].result, MFMailComposeResult::Cancelled);
    EXPECT_FALSE(fs::exists(fs::path(home.path()) / "Outbox" / "mail-1.eml"));
}

TEST_F(ComposeSheetTest, AnOutboxThatCannotBeWrittenFailsTheMail) {
    // A regular file named Outbox stops the folder from being made, so Send reports Failed with an
    // error of code 1.
    std::ofstream(fs::path(home.path()) / "Outbox") << "a file where the folder should be";
    present(mail());
    tap("Send");
    ASSERT_EQ(delegate->mails.size(), 1u);
    EXPECT_EQ(delegate->mails[0].result, MFMailComposeResult::Failed);
    ASSERT_TRUE(delegate->mails[0].error);
    EXPECT_EQ(delegate->mails[0].error->code(), 1);
}

TEST_F(ComposeSheetTest, ANameThatCannotBeLookedUpOrIsTakenMeanwhileGoesToTheNextNumber) {
    // The Outbox folder has to exist before the link can be made inside it.
    fs::create_directories(fs::path(home.path()) / "Outbox");
    // A link to itself: following it fails, so only a look at the link sees it is there.
    fs::create_symlink("mail-1.eml", outbox("mail-1.eml"));
    // Another process's mail lands under the next free name just before this one's does.
    NSData::setBeforeNewFilePlacedForTesting([this](const std::string& path) {
        if (path == outbox("mail-2.eml")) {
            std::ofstream(path) << "theirs";
        }
    });
    present(mail());
    tap("Send");
    // The hook is static on NSData, so it is cleared before the checks run and does not reach
    // later tests.
    NSData::setBeforeNewFilePlacedForTesting(nullptr);
    ASSERT_EQ(delegate->mails.size(), 1u);
    EXPECT_EQ(delegate->mails[0].result, MFMailComposeResult::Sent);
    // The self-link is left as it was and the other writer's file is untouched: the mail landed
    // only in mail-3.eml.
    EXPECT_EQ(fs::read_symlink(outbox("mail-1.eml")), "mail-1.eml");
    EXPECT_EQ(read(outbox("mail-2.eml")), "theirs");
    EXPECT_NE(read(outbox("mail-3.eml")).find("<p>Hello</p>"), std::string::npos);
    EXPECT_EQ(EventLog::entries().back(), "saved: " + outbox("mail-3.eml"));
}

// An outbox that is a link leads out of the home: the mail fails there, nothing is written
// where the link leads.
TEST_F(ComposeSheetTest, AnOutboxLinkedOutOfTheHomeTakesNoMail) {
    TempFolder outside;
    // Outbox is a directory link to a temporary folder outside the home.
    fs::create_directory_symlink(outside.path(), fs::path(home.path()) / "Outbox");
    present(mail());
    tap("Send");
    ASSERT_EQ(delegate->mails.size(), 1u);
    EXPECT_EQ(delegate->mails[0].result, MFMailComposeResult::Failed);
    // Nothing was written through the link.
    EXPECT_TRUE(fs::is_empty(outside.path()));
}

TEST_F(ComposeSheetTest, TheMessageSheetSendsItsEditedBody) {
    auto composer = MFMessageComposeViewController::init();
    composer->setMessageComposeDelegate(delegate);
    // A message has recipients and a body, with no subject or HTML flag.
    composer->setRecipients({"+15550100"});
    composer->setBody("Look at this");
    present(composer);
    EXPECT_EQ(labelTexts(composer), (std::vector<std::string>{"To: +15550100"}));
    // What the user typed is what goes.
    std::shared_ptr<UITextView> body;
    for (const auto& view : composer->view()->subviews()) {
        if (auto text = std::dynamic_pointer_cast<UITextView>(view)) {
            body = text;
        }
    }
    ASSERT_TRUE(body);
    EXPECT_EQ(body->text(), "Look at this");
    body->setText("Look at this collage");
    tap("Send");
    EXPECT_EQ(delegate->messages, (std::vector<MessageComposeResult>{MessageComposeResult::Sent}));
    // The message file is "To:" with the recipients, one blank line and the edited body, joined by
    // bare LF, not CRLF.
    EXPECT_EQ(read(outbox("message-1.txt")), "To: +15550100\n\nLook at this collage");
    // A body the app sets later replaces what the sheet shows.
    composer->setBody("Another");
    EXPECT_EQ(body->text(), "Another");
}

TEST_F(ComposeSheetTest, WhetherMailAndMessagesCanBeSentIsASettingOfTheHome) {
    struct Case {
        const char* settings; // null: no file
        bool mail;
        bool text;
    };
    const Case cases[] = {
        {nullptr, true, true},
        {"<dict><key>canSendMail</key><false/></dict>", false, true},
        {"<dict><key>canSendText</key><false/><key>canSendMail</key><true/></dict>", true, false},
        {"<dict><key>canSendMail</key><string>no</string></dict>", true, true},
        {"<dict><key>canSendMail", true, true}, // damaged
    };
    for (const auto& c : cases) {
        // The plist is removed before each case so an earlier case's settings cannot leak in; the
        // null case tests a missing file.
        fs::remove(fs::path(home.path()) / "Library/Preferences/MessageUI.plist");
        if (c.settings) {
            writeSettings(c.settings);
        }
        // Names the case in failure messages.
        const std::string name = c.settings ? c.settings : "(none)";
        // A missing file, a non-boolean value and a damaged file all leave both answers true; only
        // an explicit false turns one off.
        EXPECT_EQ(MFMailComposeViewController::canSendMail(), c.mail) << name;
        EXPECT_EQ(MFMessageComposeViewController::canSendText(), c.text) << name;
    }
}
} // namespace
