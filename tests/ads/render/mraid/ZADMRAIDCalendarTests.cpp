// A creative's calendar event: the editor it opens (title from "description", notes from
// "summary"), what "Add" and "Cancel" leave in the home's calendar, and the page told when
// the calendar may not be used or the ad was not touched.
#include "ads/core/ZADAutoClickProtection.h"
#include "platform/eventkit/EKEvent.h"
#include "platform/eventkit/EKEventEditViewController.h"
#include "platform/eventkit/EKEventStore.h"
#include "platform/foundation/NSData.h"
#include "tests/support/ads/render/MRAIDOpenerTest.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

class CalendarTest : public MRAIDOpenerTest {
protected:
    void TearDown() override {
        // Any editor a test leaves open is cancelled here, so the next test starts with none shown
        // and nothing added to the home's calendar.
        if (auto editor = shownEditor()) {
            editor->cancel();
            // Gives the dismissal a second of simulated time to finish before the next test
            // starts.
            environment.fastForwardBy(1);
        }
    }

    // Null when the root presents nothing, or presents something other than an event editor.
    std::shared_ptr<EKEventEditViewController> shownEditor() const {
        return std::dynamic_pointer_cast<EKEventEditViewController>(
            stage->root->presentedViewController());
    }
    std::string calendarFile() const {
        // If no calendar file exists yet, inserting the unopened stream's buffer copies no
        // characters, so the result is an empty string; CancelAddsNothing relies on this.
        std::ifstream file(home.path() + "/" + EKEventStore::kCalendarFileName);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Matches by substring against every script the ad page has run so far, so a callback counts
    // wherever it appears in a script.
    bool pageHeard(const char* name) const {
        return std::any_of(
            stage->adPage->scripts.begin(), stage->adPage->scripts.end(),
            [name](const std::string& script) { return script.find(name) != std::string::npos; });
    }

    // Times carry a +01:00 offset, so the editor and calendar show them one hour earlier in GMT:
    // 18:00 becomes 17:00 and 20:00 becomes 19:00.
    const ZADNotification::Parameters event = {{"description", "Winter sale"},
                                               {"summary", "Everything half price"},
                                               {"location", "12 Main St"},
                                               {"start", "2026-12-24T18:00:00+01:00"},
                                               {"end", "2026-12-24T20:00:00+01:00"}};
};

TEST_F(CalendarTest, AddPutsTheEventInTheHomesCalendar) {
    adView->setTouched(true);
    opener->openCalendarWithDictionary(event);
    environment.runUntilIdle();
    auto editor = shownEditor();
    ASSERT_TRUE(editor);
    // ElementsAre checks order as well as content: the title comes from "description" and the
    // notes from "summary".
    EXPECT_THAT(editor->fields(),
                ElementsAre(Pair("Title", "Winter sale"), Pair("Location", "12 Main St"),
                            Pair("Starts", "Thu, 24 Dec 2026 17:00 GMT"),
                            Pair("Ends", "Thu, 24 Dec 2026 19:00 GMT"),
                            Pair("Notes", "Everything half price")));
    // A proposal the user tapped for counts as a click on the ad.
    EXPECT_THAT(stage->heard, Contains("click"));
    // Opening the editor leaves the calendar authorized for events.
    EXPECT_EQ(EKEventStore::authorizationStatusForEntityType(EKEntityType::Event),
              EKAuthorizationStatus::Authorized);

    editor->add();
    environment.fastForwardBy(1);
    EXPECT_FALSE(shownEditor());
    // Read back after the editor closes: DTSTART 20261224T170000Z is 18:00 at +01:00 written in
    // UTC.
    const std::string calendar = calendarFile();
    EXPECT_THAT(calendar, HasSubstr("BEGIN:VCALENDAR"));
    EXPECT_THAT(calendar, HasSubstr("SUMMARY:Winter sale"));
    EXPECT_THAT(calendar, HasSubstr("DESCRIPTION:Everything half price"));
    EXPECT_THAT(calendar, HasSubstr("LOCATION:12 Main St"));
    EXPECT_THAT(calendar, HasSubstr("DTSTART:20261224T170000Z"));
    EXPECT_THAT(calendar, HasSubstr("DTEND:20261224T190000Z"));
    EXPECT_THAT(recorder->errors, IsEmpty());

    // A second event, from a second tap, joins the first.
    adView->setTouched(true);
    // Only "description" and "start" are given; the editor still opens and the event is added.
    opener->openCalendarWithDictionary(
        {{"description", "Second"}, {"start", "2026-12-25T10:00:00Z"}});
    environment.runUntilIdle();
    ASSERT_TRUE(shownEditor());
    shownEditor()->add();
    environment.fastForwardBy(1);
    // Both SUMMARY lines must be present, so the second add leaves the first event in the file.
    const std::string both = calendarFile();
    EXPECT_THAT(both, HasSubstr("SUMMARY:Winter sale"));
    EXPECT_THAT(both, HasSubstr("SUMMARY:Second"));
}

TEST_F(CalendarTest, CancelAddsNothing) {
    adView->setTouched(true);
    opener->openCalendarWithDictionary(event);
    environment.runUntilIdle();
    ASSERT_TRUE(shownEditor());
    shownEditor()->cancel();
    environment.fastForwardBy(1);
    EXPECT_FALSE(shownEditor());
    // An empty string means no calendar file was written.
    EXPECT_EQ(calendarFile(), "");
}

TEST_F(CalendarTest, ACalendarTheAppMayNotUseTellsThePage) {
    // Writes each of the two status values in turn into the access file before asking for the
    // event.
    for (const int status : {1, 2}) {
        ASSERT_TRUE(NSData::writeToFileAtomically(
            [status] {
                const std::string plist =
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                    "<key>EKAuthorizationStatus</key><integer>" +
                    std::to_string(status) + "</integer></dict></plist>";
                return std::vector<uint8_t>(plist.begin(), plist.end());
            }(),
            home.path() + "/" + EKEventStore::kAccessFileName));
        // Cleared on each pass so that the pageHeard check below sees only this pass's scripts.
        stage->adPage->scripts.clear();
        adView->setTouched(true);
        opener->openCalendarWithDictionary(event);
        environment.runUntilIdle();
        EXPECT_FALSE(shownEditor()) << status;
        EXPECT_TRUE(pageHeard("onCalendarEventCanceled")) << status;
    }
    // A refused proposal reports no click.
    EXPECT_THAT(stage->heard, IsEmpty());
}

TEST_F(CalendarTest, AnUntouchedAdCannotProposeAnEventWhileProtectionIsOn) {
    // With protection on, an untouched ad is refused with an error; after setTouched the same call
    // opens the editor.
    opener->setAutoClickProtection(
        ZADAutoClickProtection::initWithDictionary({{"enable_protection", PlistValue(true)}}));
    opener->openCalendarWithDictionary(event);
    environment.runUntilIdle();
    EXPECT_FALSE(shownEditor());
    EXPECT_THAT(recorder->errors,
                ElementsAre("createCalendarEvent: Creating calendar events is not allowed until "
                            "the user interacts with the ad."));
    adView->setTouched(true);
    opener->openCalendarWithDictionary(event);
    environment.runUntilIdle();
    EXPECT_TRUE(shownEditor());
}

// Protection off or not, the page proposes an event only from a tap on the ad since its last
// question, and the page hears each refusal.
TEST_F(CalendarTest, AnEventIsProposedOnlyFromATapSinceTheLastQuestion) {
    // No tap yet: refused, which gives the first error.
    opener->openCalendarWithDictionary(event);
    environment.runUntilIdle();
    EXPECT_FALSE(shownEditor()) << "no tap yet";
    adView->setTouched(true);
    // The tap allows one editor; the other two calls are refused, which gives errors two and
    // three.
    for (int call = 0; call < 3; ++call) {
        opener->openCalendarWithDictionary(event);
    }
    environment.runUntilIdle();
    EXPECT_TRUE(shownEditor()) << "one from the tap, the others refused";
    TearDown(); // the user cancels it, as at the end of every test here
    opener->openCalendarWithDictionary(event);
    environment.runUntilIdle();
    EXPECT_FALSE(shownEditor()) << "none without a new tap";
    // The total of 4 is one refusal before the tap, two among the three calls, and one after the
    // cancel.
    EXPECT_EQ(recorder->errors.size(), 4u);
}

} // namespace
