// The calendar stand-in: access asked once and remembered in the home, events added to
// the home's iCalendar file as libical reads them back (a creative's text included), the
// events a calendar refuses, and a file that is no calendar left as it was.
#include "platform/eventkit/EKEvent.h"
#include "platform/eventkit/EKEventEditViewController.h"
#include "platform/eventkit/EKEventStore.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/support/Pixels.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>
#include <libical/ical.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using ::testing::ElementsAre;

namespace {

// Each test gets its own TestHome, TaskEnvironment and store. The members below are built in the
// order they are declared, so the home exists before the store is made and is torn down after it.
class EventStoreTest : public ::testing::Test {
protected:
    // Reads the whole calendar file into a string. When no file exists the stream reads nothing
    // and the result is "", which is how the editor test checks that nothing was written.
    std::string calendarText() const {
        std::ifstream file(EKEventStore::calendarFilePath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The events of the file as libical reads them: summary, description, location.
    std::vector<std::string> readBack() const {
        std::vector<std::string> events;
        // libical returns null for text it cannot parse as a calendar, so an unreadable or missing
        // file yields an empty list rather than a crash.
        icalcomponent* calendar = icalparser_parse_string(calendarText().c_str());
        if (!calendar) {
            return events;
        }
        for (icalcomponent* event =
                 icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
             event; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            const char* description = icalcomponent_get_description(event);
            const char* location = icalcomponent_get_location(event);
            // Each event becomes "summary|description|location". The summary is taken as always
            // present, while a missing description or location becomes empty, so a bare titled
            // event reads "Second||".
            events.push_back(std::string(icalcomponent_get_summary(event)) + "|" +
                             (description ? description : "") + "|" + (location ? location : ""));
        }
        // The parsed tree is owned here and freed once all events are copied out as strings.
        icalcomponent_free(calendar);
        return events;
    }
    // Every event built here has a title, and a start and end 7200 seconds apart, so it passes the
    // store's date checks unless a test changes them.
    std::shared_ptr<EKEvent> newEvent(const std::string& title) {
        auto event = EKEvent::eventWithEventStore(store);
        event->setTitle(title);
        event->setStartDate(NSDate::dateWithTimeIntervalSince1970(1798131600));
        event->setEndDate(NSDate::dateWithTimeIntervalSince1970(1798138800));
        return event;
    }
    // The completion may run on a queued task, so the environment is drained before `granted` is
    // read. The captured reference stays valid because draining finishes before this method
    // returns. The error argument is ignored.
    bool grant() {
        bool granted = false;
        store->requestAccessToEntityTypeCompletion(
            EKEntityType::Event,
            [&granted](bool answer, const std::shared_ptr<NSError>&) { granted = answer; });
        environment.runUntilIdle();
        return granted;
    }

    TestHome home;
    TaskEnvironment environment;
    std::shared_ptr<EKEventStore> store = EKEventStore::init();
};

// Saving before access is granted fails with NotAuthorized. After grant() the status reads
// Authorized and saves go through. The first title holds a comma, a semicolon and a newline, and
// its notes hold quotes, so the read-back checks that these survive escaping in the file.
TEST_F(EventStoreTest, AccessIsAskedOnceAndEventsAreAddedToTheHomesCalendar) {
    std::shared_ptr<NSError> error;
    EXPECT_EQ(EKEventStore::authorizationStatusForEntityType(EKEntityType::Event),
              EKAuthorizationStatus::NotDetermined);
    EXPECT_FALSE(store->saveEventSpanError(*newEvent("Sale"), EKSpan::ThisEvent, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), EKErrorEventStoreNotAuthorized);

    EXPECT_TRUE(grant());
    EXPECT_EQ(EKEventStore::authorizationStatusForEntityType(EKEntityType::Event),
              EKAuthorizationStatus::Authorized);
    auto first = newEvent("Sale, today; only\nhere");
    first->setNotes("Half price \"everything\"");
    first->setLocation("12 Main St, Springfield");
    ASSERT_TRUE(store->saveEventSpanError(*first, EKSpan::ThisEvent, &error));
    // A successful save gives the event a non-empty identifier.
    EXPECT_FALSE(first->eventIdentifier().empty());
    ASSERT_TRUE(store->saveEventSpanError(*newEvent("Second"), EKSpan::ThisEvent, &error));
    EXPECT_THAT(readBack(), ElementsAre("Sale, today; only\nhere|Half price \"everything\"|12 Main "
                                        "St, Springfield",
                                        "Second||"));
    // The raw file text is searched as well, to check how the start time is written, in UTC form.
    EXPECT_NE(calendarText().find("DTSTART:20261224T170000Z"), std::string::npos);
}

// Access is granted first, so each refusal below comes from the event or the file and not from
// authorization.
TEST_F(EventStoreTest, EventsWithoutTimesInOrderAndFilesThatAreNoCalendarAreRefused) {
    ASSERT_TRUE(grant());
    std::shared_ptr<NSError> error;
    auto noStart = newEvent("No start");
    noStart->setStartDate(std::nullopt);
    EXPECT_FALSE(store->saveEventSpanError(*noStart, EKSpan::ThisEvent, &error));
    EXPECT_EQ(error->code(), EKErrorNoStartDate);
    auto inverted = newEvent("Backwards");
    // The end is moved to epoch 0, which comes before the fixed start, so the dates are inverted.
    inverted->setEndDate(NSDate::dateWithTimeIntervalSince1970(0));
    EXPECT_FALSE(store->saveEventSpanError(*inverted, EKSpan::ThisEvent, &error));
    EXPECT_EQ(error->code(), EKErrorDatesInverted);

    const std::string notACalendar = "these are my notes, not a calendar\n";
    // The calendar folder may not exist yet in a fresh home, so it is created before the foreign
    // file is written there.
    std::filesystem::create_directories(home.path() + "/Library/Calendars");
    ASSERT_TRUE(NSData::writeToFileAtomically(
        std::vector<uint8_t>(notACalendar.begin(), notACalendar.end()),
        EKEventStore::calendarFilePath()));
    EXPECT_FALSE(store->saveEventSpanError(*newEvent("Sale"), EKSpan::ThisEvent, &error));
    EXPECT_EQ(error->code(), EKErrorCalendarUnreadable);
    // A refused save must leave the unparseable file byte for byte as it was.
    EXPECT_EQ(calendarText(), notACalendar) << "nothing of the user's is lost";
}

TEST_F(EventStoreTest, TheEditorProposesTheNextHourAndStaysUpWhenTheStoreRefuses) {
    UIApplication::sharedApplication()->launch(std::make_shared<UIApplicationDelegate>());
    auto window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    auto editor = EKEventEditViewController::init();
    auto event = EKEvent::eventWithEventStore(store);
    event->setTitle("Sale");
    editor->setEvent(event);
    editor->setEventStore(store);
    // The event was given no start, so the editor filled one in. It must be a whole hour in epoch
    // seconds, later than now, with the end exactly 3600 seconds after it.
    ASSERT_TRUE(event->startDate());
    const double start = event->startDate()->timeIntervalSince1970();
    EXPECT_EQ(static_cast<long long>(start) % 3600, 0);
    EXPECT_GT(start, NSDate::date().timeIntervalSince1970());
    EXPECT_EQ(event->endDate()->timeIntervalSince1970(), start + 3600);
    EXPECT_EQ(editor->fields().front(), std::make_pair(std::string("Title"), std::string("Sale")));

    // Without access the store refuses: an alert says why, and nothing is written.
    editor->add();
    bool alerted = false;
    // Every subview is checked. `alerted` reflects the last alert found, and it is true only if
    // that alert carries the expected title.
    for (const auto& view : window->subviews()) {
        if (auto alert = std::dynamic_pointer_cast<UIAlertView>(view)) {
            alerted = alert->title() == "Cannot Save Event";
        }
    }
    EXPECT_TRUE(alerted);
    EXPECT_EQ(calendarText(), "");
}

// The notes' first line stands on the line of their name, whether one line or three follow.
TEST_F(EventStoreTest, TheNotesStartOnTheLineOfTheirName) {
    // One short note and one long enough to wrap, so the first line is checked both alone and
    // above further lines.
    for (const char* notes : {"Fold a card", "Fold a card for a friend, then another for a "
                                             "neighbour, and a third one for the baker"}) {
        SCOPED_TRACE(notes);
        auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 375, 667));
        auto editor = EKEventEditViewController::init();
        auto event = EKEvent::eventWithEventStore(store);
        event->setTitle("Sale");
        event->setNotes(notes);
        editor->setEvent(event);
        editor->setEventStore(store);
        window->setRootViewController(editor);
        window->makeKeyAndVisible();
        // Queued work runs before the snapshot, so the window is drawn in its final state.
        environment.runUntilIdle();
        const auto shot = ViewRenderer::snapshotWindow(*window, 1)->cgImage();
        ASSERT_TRUE(shot);
        // The first row of ink from the notes row's top, in the name's column and in the
        // value's: the notes row is the last white one.
        const auto firstInk = [&](size_t fromX, size_t toX, size_t fromY) -> long {
            for (size_t y = fromY; y < shot->height(); ++y) {
                for (size_t x = fromX; x < toX; ++x) {
                    const Argb pixel{shot->pixelAt(x, y)};
                    if (pixel.red() < 0xa0 && pixel.green() < 0xa0) {
                        return static_cast<long>(y);
                    }
                }
            }
            return -1;
        };
        const long name = firstInk(15, 95, 268);
        const long value = firstInk(100, 360, 268);
        ASSERT_GE(name, 0);
        ASSERT_GE(value, 0);
        // The first ink of the value and of the name must lie within 3 rows of each other.
        EXPECT_NEAR(value, name, 3);
    }
}

} // namespace
