/*
 * Shows the proposed event read-only and turns its two buttons into a save or a cancel. setEvent
 * fills in missing times. loadView reads fields once to build the rows, so the event must be set
 * before the view loads. Cancel and Add both go through complete, which tells the delegate or,
 * lacking one, dismisses the screen. A failed save stops short of complete and leaves the screen
 * up.
 */
#include "platform/eventkit/EKEventEditViewController.h"

#include "platform/eventkit/EKEvent.h"
#include "platform/eventkit/EKEventStore.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSError.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>
#include <cmath>

namespace {

// Left inset of the names. Values start 85 further in: 80 for the name and 5 of gap.
constexpr double kSideMargin = 15;
constexpr double kHour = 3600;
// The most lines of notes shown, and the height of one in the value's font.
constexpr long kNotesLines = 3;
constexpr double kNotesLineHeight = 20;

// The formatter is built once, on first use, and shared by every call. An absent date shows as an
// empty string.
std::string shownDate(const std::optional<NSDate>& date) {
    static const std::shared_ptr<NSDateFormatter> formatter = [] {
        auto made = NSDateFormatter::init();
        made->setDateFormat("EEE, d MMM yyyy HH:mm z");
        return made;
    }();
    return date ? formatter->stringFromDate(*date) : "";
}

} // namespace

void EKEventEditViewController::setEvent(std::shared_ptr<EKEvent> event) {
    event_ = std::move(event);
    if (!event_) {
        return;
    }
    // The platform's editor proposes the next full hour, for an hour.
    if (!event_->startDate()) {
        // Rounds down to the hour and adds one. At 10:20 the start is 11:00, and at exactly 10:00
        // it is also 11:00, never the present moment.
        const double now = NSDate::date().timeIntervalSince1970();
        event_->setStartDate(
            NSDate::dateWithTimeIntervalSince1970(std::floor(now / kHour) * kHour + kHour));
    }
    // A missing end is set to an hour after the start. An end already set is kept even when it is
    // earlier than the start, and the store then refuses the event.
    if (!event_->endDate()) {
        event_->setEndDate(event_->startDate()->dateByAddingTimeInterval(kHour));
    }
}

// The row names also steer the layout: loadView gives the row named Notes its triple height.
std::vector<std::pair<std::string, std::string>> EKEventEditViewController::fields() const {
    if (!event_) {
        return {};
    }
    return {{"Title", event_->title()},
            {"Location", event_->location()},
            {"Starts", shownDate(event_->startDate())},
            {"Ends", shownDate(event_->endDate())},
            {"Notes", event_->notes()}};
}

void EKEventEditViewController::loadView() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    auto root = UIView::initWithFrame(screen);
    root->setBackgroundColor(UIColor::colorWithWhiteAlpha(0.94, 1));
    setView(root);

    const auto editor = self<EKEventEditViewController>();
    auto item = std::make_shared<UINavigationItem>();
    item->setTitle(kTitle);
    item->setLeftBarButtonItem(UIBarButtonItem::initWithTitleStyleTargetAction(
        "Cancel", UIBarButtonItemStyle::Plain, editor,
        weakAction(editor, &EKEventEditViewController::cancel)));
    item->setRightBarButtonItem(UIBarButtonItem::initWithTitleStyleTargetAction(
        "Add", UIBarButtonItemStyle::Done, editor,
        weakAction(editor, &EKEventEditViewController::add)));
    bar_ = UINavigationBar::initWithFrame(CGRectMake(0, UINavigationBar::kStatusBarHeight,
                                                     screen.size.width, UINavigationBar::kHeight));
    bar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    bar_->setDelegate(editor);
    bar_->pushNavigationItemAnimated(item, false);
    root->addSubview(bar_);

    // Each field a white row: its name in grey on the left, its value after it; the notes
    // take several lines.
    double y = UINavigationBar::kStatusBarHeight + UINavigationBar::kHeight + kFieldHeight / 2;
    // Rows start half a row under the bar and stand 1 apart, so the grey root shows as a line
    // between them. They sit 22, 67, 112, 157 and 202 under the bar, and the notes row is 132
    // high.
    for (const auto& [name, value] : fields()) {
        const bool notes = name == "Notes";
        const double height = notes ? 3 * kFieldHeight : kFieldHeight;
        auto row = UIView::initWithFrame(CGRectMake(0, y, screen.size.width, height));
        row->setBackgroundColor(UIColor::whiteColor());
        row->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        auto nameLabel = UILabel::initWithFrame(CGRectMake(kSideMargin, 0, 80, kFieldHeight));
        nameLabel->setText(name);
        nameLabel->setFont(UIFont::systemFontOfSize(15));
        nameLabel->setTextColor(UIColor::grayColor());
        row->addSubview(nameLabel);
        // On a 320-wide screen this is 320 − 30 − 85 = 205.
        const double valueWidth = screen.size.width - 2 * kSideMargin - 85;
        auto valueLabel =
            UILabel::initWithFrame(CGRectMake(kSideMargin + 85, 0, valueWidth, height));
        valueLabel->setText(value);
        valueLabel->setFont(UIFont::systemFontOfSize(16));
        valueLabel->setNumberOfLines(notes ? kNotesLines : 1);
        valueLabel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        if (notes) {
            // A label centres its lines in its height: the notes' label is as high as their
            // lines, so that the first stands on the name's line however many follow.
            const double lines = valueLabel->sizeThatFits(CGSizeMake(valueWidth, 0)).height;
            // A top of (44 − 20) / 2 = 12 puts the middle of the first line at 22, the middle of
            // the name. Empty notes still get one line's height.
            valueLabel->setFrame(CGRectMake(kSideMargin + 85, (kFieldHeight - kNotesLineHeight) / 2,
                                            valueWidth, std::max(lines, kNotesLineHeight)));
        }
        row->addSubview(valueLabel);
        root->addSubview(row);
        y += height + 1;
    }
}

void EKEventEditViewController::cancel() {
    complete(EKEventEditViewAction::Canceled);
}

void EKEventEditViewController::add() {
    std::shared_ptr<NSError> error;
    // With no store or no event there is nothing to save, so Add acts as Cancel.
    if (!eventStore_ || !event_) {
        complete(EKEventEditViewAction::Canceled);
        return;
    }
    // A refusal shows the store's description, or an empty message when no error came back. No
    // delegate is called, so the screen stays up and Cancel is the way out.
    if (!eventStore_->saveEventSpanError(*event_, EKSpan::ThisEvent, &error)) {
        UIAlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "Cannot Save Event", error ? error->localizedDescription() : "", nullptr, "OK", {})
            ->show();
        return;
    }
    complete(EKEventEditViewAction::Saved);
}

// The delegate is held weakly. Only when it is gone does the presenter dismiss the screen, and
// with neither a delegate nor a presenter nothing happens.
void EKEventEditViewController::complete(EKEventEditViewAction action) {
    if (auto delegate = editViewDelegate()) {
        delegate->eventEditViewControllerDidCompleteWithAction(*this, action);
    } else if (auto presenting = presentingViewController()) {
        presenting->dismissViewControllerAnimatedCompletion(true, nullptr);
    }
}
