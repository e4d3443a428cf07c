/*
 * Gives the two composers their shared sheet and their shared plumbing. loadView builds the bar
 * and an empty body view, then refresh lays the subclass's fields out as labels from kTop down and
 * fits the body into the space left. Setters call refresh again, which does nothing until the view
 * is loaded. The static helpers read the settings file afresh on every call and write a sent
 * message as a new numbered file in the outbox.
 */
#include "platform/messageui/ComposeSheetViewController.h"

#include "platform/foundation/EventLog.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PlistValue.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {
// Fields start just below the status bar and the navigation bar placed under it.
constexpr double kTop = UINavigationBar::kStatusBarHeight + UINavigationBar::kHeight;
constexpr double kMargin = 15;

// The home's message settings (Library/Preferences/MessageUI.plist): the value under the
// key, or nothing, also when the file is missing or damaged.
std::optional<PlistValue> setting(const std::string& key) {
    std::shared_ptr<NSError> error;
    auto contents = NSPropertyListSerialization::propertyListWithContentsOfFile(
        stringByAppendingPathComponent(NSHomeDirectory(), "Library/Preferences/MessageUI.plist"),
        &error, NSPropertyListSerialization::kMaxSettingsFileLength);
    // When nothing is read, or the top level is not a dictionary, every key counts as unset.
    const PlistValue::Dictionary* settings = contents ? contents->dictionary() : nullptr;
    if (!settings) {
        return std::nullopt;
    }
    auto found = settings->find(key);
    return found == settings->end() ? std::nullopt : std::optional<PlistValue>(found->second);
}
} // namespace

bool ComposeSheetViewController::serviceIsSetUp(const std::string& key) {
    // Unset counts as set up: a missing key gives true, a string "NO" gives true, and only a
    // boolean false gives false.
    const auto value = setting(key);
    // Only a boolean says anything; any other value is as good as none.
    return !value || value->type() != PlistValue::Type::Boolean || value->boolValue();
}

std::string ComposeSheetViewController::settingText(const std::string& key) {
    const auto value = setting(key);
    // A value that is not a string gives empty text, as a missing one does.
    const std::string* text = value ? value->string() : nullptr;
    return text ? *text : std::string();
}

std::string ComposeSheetViewController::writeToOutbox(const std::string& stem,
                                                      const std::string& extension,
                                                      const std::string& text,
                                                      std::shared_ptr<NSError>* error) {
    namespace fs = std::filesystem;
    const fs::path outbox = fs::path(NSHomeDirectory()) / "Outbox";
    // Stem "mail", extension "eml" and number 3 name Outbox/mail-3.eml.
    const auto named = [&](unsigned number) {
        return outbox / (stem + "-" + std::to_string(number) + "." + extension);
    };
    // An outbox that cannot be made, or one that is a link (a mail is never written out of
    // the home through it), fails at the first name.
    fs::path path = named(1);
    // A failure found before the loop keeps the loop from running, so the error then names the
    // first name.
    std::error_code failure;
    fs::create_directories(outbox, failure);
    if (!HomeFolder(outbox.string()).isOpen()) {
        failure = std::make_error_code(std::errc::not_a_directory);
    }
    // The first number whose name holds nothing, not even a link (one to itself included,
    // which only a look at the link itself can see); a name another process takes meanwhile
    // is never written over, the next number is.
    auto written = NSData::NewFileResult::Failed;
    // The number != 0 test ends the search if the count wraps past the largest unsigned value,
    // instead of going back to 1.
    for (unsigned number = 1; number != 0 && !failure; ++number) {
        path = named(number);
        // An existing entry of any kind leaves failure clear and nothing written, so the next
        // number is tried; any other error from the look ends the loop.
        const auto status = fs::symlink_status(path, failure);
        if (status.type() == fs::file_type::not_found) {
            // The look reports a missing name as an error too; clearing it lets the loop go on
            // when the write finds the name Taken.
            failure.clear();
            written = NSData::writeToNewFile(std::vector<uint8_t>(text.begin(), text.end()),
                                             path.string());
            // Written and Failed both end the search; only a name taken between the look and the
            // write moves on.
            if (written != NSData::NewFileResult::Taken) {
                break;
            }
        }
    }
    // Anything short of Written, including a loop that never ran or ran out of numbers, is an
    // error naming the last path tried.
    if (written != NSData::NewFileResult::Written) {
        if (error) {
            *error = NSError::errorWithDomainCodeUserInfo(
                "MFMessageComposeErrorDomain", 1,
                {{"NSLocalizedDescription",
                  PlistValue("Cannot write to the outbox: " + path.string())}});
        }
        return "";
    }
    EventLog::record("saved", path.string());
    return path.string();
}

// Each CR or LF becomes one space, so "a", CR, LF, "b" gives "a  b" with two spaces, and the
// length is unchanged.
std::string ComposeSheetViewController::headerValue(const std::string& text) {
    std::string line = text;
    for (char& c : line) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return line;
}

std::string ComposeSheetViewController::recipientList(const std::vector<std::string>& recipients) {
    std::string list;
    for (const auto& recipient : recipients) {
        // There is no separator before the first, so one recipient comes back as it is and none
        // gives an empty string.
        list += (list.empty() ? "" : ", ") + recipient;
    }
    return list;
}

std::string ComposeSheetViewController::bodyText() const {
    // Before the view is loaded there is no text view, so the first body stands in and a message
    // can be written without the sheet ever shown.
    return bodyView_ ? bodyView_->text() : initialBody();
}

void ComposeSheetViewController::loadView() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    auto root = UIView::initWithFrame(screen);
    root->setBackgroundColor(UIColor::whiteColor());
    setView(root);

    const auto sheet = self<ComposeSheetViewController>();
    auto item = std::make_shared<UINavigationItem>();
    item->setLeftBarButtonItem(UIBarButtonItem::initWithTitleStyleTargetAction(
        "Cancel", UIBarButtonItemStyle::Plain, sheet,
        weakAction(sheet, &ComposeSheetViewController::cancel)));
    item->setRightBarButtonItem(UIBarButtonItem::initWithTitleStyleTargetAction(
        "Send", UIBarButtonItemStyle::Done, sheet,
        weakAction(sheet, &ComposeSheetViewController::send)));
    bar_ = UINavigationBar::initWithFrame(CGRectMake(0, UINavigationBar::kStatusBarHeight,
                                                     screen.size.width, UINavigationBar::kHeight));
    bar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    bar_->setDelegate(sheet);
    bar_->pushNavigationItemAnimated(item, false);
    root->addSubview(bar_);

    bodyView_ = UITextView::initWithFrame(CGRectZero);
    bodyView_->setFont(UIFont::systemFontOfSize(16));
    bodyView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                   UIViewAutoresizingFlexibleHeight);
    bodyView_->setText(initialBody());
    root->addSubview(bodyView_);
    // This comes last, as refresh needs bar_ and bodyView_ and takes its width from the root's
    // bounds.
    refresh();
}

void ComposeSheetViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    if (bodyView_) {
        bodyView_->becomeFirstResponder();
    }
}

void ComposeSheetViewController::showBody(const std::string& body) {
    // Before loading there is nothing to change; loadView later shows initialBody, which the
    // subclasses return from the body they just set.
    if (bodyView_) {
        bodyView_->setText(body);
    }
}

void ComposeSheetViewController::refresh() {
    // Setters called before the view loads stop here; loadView runs this once the view exists.
    if (!isViewLoaded()) {
        return;
    }
    bar_->topItem()->setTitle(sheetTitle());
    // The old labels go first, so repeated calls leave one label per field.
    for (const auto& label : fieldLabels_) {
        label->removeFromSuperview();
    }
    fieldLabels_.clear();
    const double width = view()->bounds().size.width;
    // Each field takes kFieldHeight (44) below the last: with three fields the body starts at kTop
    // + 132.
    double y = kTop;
    for (const auto& [name, value] : fields()) {
        auto label =
            UILabel::initWithFrame(CGRectMake(kMargin, y, width - 2 * kMargin, kFieldHeight));
        label->setText(name + ": " + value);
        label->setFont(UIFont::systemFontOfSize(16));
        label->setTextColor(UIColor::darkGrayColor());
        label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        view()->addSubview(label);
        fieldLabels_.push_back(label);
        // A hairline under each field, as the platform separates them.
        auto line = UIView::initWithFrame(CGRectMake(kMargin, kFieldHeight - 1, width, 1));
        line->setBackgroundColor(UIColor::lightGrayColor());
        label->addSubview(line);
        y += kFieldHeight;
    }
    // The body is shifted left by the text view's line padding so its text lines up with the
    // labels at kMargin; its height stops at 0 when the fields reach past the bottom.
    bodyView_->setFrame(CGRectMake(kMargin - UITextView::kLineFragmentPadding, y,
                                   width - 2 * kMargin,
                                   std::max(0.0, view()->bounds().size.height - y)));
}
