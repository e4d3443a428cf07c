// What the mail and message composers share: a screen with a bar ("Cancel", the title,
// "Send"), the prefilled header fields one under the other and the editable body below.
// "Send" writes the message into the home's Outbox/ folder, as this machine's stand-in for
// handing it to a mail or message service; whether such a service is set up at all is a
// setting of the home (Library/Preferences/MessageUI.plist, keys "canSendMail" and
// "canSendText"; a missing file or key means it is).
#pragma once

#include "platform/uikit/UINavigationBarDelegate.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class NSError;
class UILabel;
class UINavigationBar;
class UITextView;

class ComposeSheetViewController : public UIViewController, public UINavigationBarDelegate {
    NS_OBJECT(ComposeSheetViewController)
public:
    static constexpr double kFieldHeight = 44;

    // The body as the user sees it (and may have edited it).
    std::string bodyText() const;

    void loadView() override;
    // The caret waits in the body, with the keyboard up, as the user's next step is
    // to write it.
    void viewDidAppear(bool animated) override;
    UIBarPosition positionForBar(const UIView&) override { return UIBarPosition::TopAttached; }

protected:
    ComposeSheetViewController() = default;

    // Whether the home has the service of that key set up.
    static bool serviceIsSetUp(const std::string& key);
    // The text the home's settings hold under the key; empty when there is none.
    static std::string settingText(const std::string& key);
    // Writes the text as a new file "<stem>-<n>.<extension>" in the home's Outbox/ (the
    // first free number from 1), logged as a saved file; its path, or an error.
    static std::string writeToOutbox(const std::string& stem, const std::string& extension,
                                     const std::string& text, std::shared_ptr<NSError>* error);
    // A header field's value on one line: a line break in it would start another header.
    static std::string headerValue(const std::string& text);
    // The recipients as one header value: "a@x.org, b@y.org".
    static std::string recipientList(const std::vector<std::string>& recipients);

    // The bar's title and the header fields (name, value), in order, as the sheet shows them.
    virtual std::string sheetTitle() const = 0;
    virtual std::vector<std::pair<std::string, std::string>> fields() const = 0;
    // The body as first shown.
    virtual std::string initialBody() const = 0;
    virtual void cancel() = 0;
    virtual void send() = 0;

    // Rebuilds the fields and the title after a setter changed them.
    void refresh();
    // Shows a body the app set, in place of what the sheet shows.
    void showBody(const std::string& body);

private:
    std::shared_ptr<UINavigationBar> bar_;
    std::vector<std::shared_ptr<UILabel>> fieldLabels_;
    std::shared_ptr<UITextView> bodyView_;
};
