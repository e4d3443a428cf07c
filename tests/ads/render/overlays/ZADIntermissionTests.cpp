// The intermission of a slot: who begins and ends it, what the slot, the process and the
// application hear at each end, and the foreground return taking participants down one
// after another.
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotAdEventDelegate.h"
#include "ads/render/overlays/ZADIntermission.h"
#include "ads/render/overlays/ZADIntermitting.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// What the slot's owner and the process hear, in one list.
class Heard : public ZADSlotAdEventDelegate {
public:
    // Slot events go into the same list as the process notifications the fixture observes, so
    // their relative order can be checked.
    void slotWillPresentScreen(ZADSlotControl&) override { lines.push_back("slot will present"); }
    void slotWillDismissScreen(ZADSlotControl&) override { lines.push_back("slot will dismiss"); }
    void slotDidDismissScreen(ZADSlotControl&) override { lines.push_back("slot did dismiss"); }
    std::vector<std::string> lines;
};

// A participant that leaves when asked, at once or when the test finishes it.
class Participant : public NSObject, public ZADIntermitting {
public:
    // dismissOnForeground defaults to true. Pass false for a participant that stays when the
    // application returns.
    static std::shared_ptr<Participant> make(std::shared_ptr<ZADIntermission> intermission,
                                             bool dismissOnForeground = true) {
        auto participant = NSObject::make<Participant>();
        participant->intermission_ = std::move(intermission);
        participant->dismissOnForeground_ = dismissOnForeground;
        return participant;
    }
    std::shared_ptr<ZADIntermission> intermission() const override { return intermission_; }
    // Counts the request and announces only the "will"; the completion is dropped. The "did" waits
    // for finishLeaving, so a test can hold a participant between the two.
    void relinquishScreenWithCompletion(std::function<void()>) override {
        ++relinquishRequests;
        intermission_->participantWillRelinquishScreen(self<NSObject>());
    }
    void finishLeaving() { intermission_->participantDidRelinquishScreen(self<NSObject>()); }
    // Read by the intermission on the foreground return to choose which participants to ask.
    bool shouldDismissOnApplicationEnteringForeground() override { return dismissOnForeground_; }
    int relinquishRequests = 0;
    Participant() = default;

private:
    std::shared_ptr<ZADIntermission> intermission_;
    bool dismissOnForeground_ = true;
};

class IntermissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the slot is made, so the slot's web view runs on the fake engine.
        FakeWebViewEngine::install();
        slot = RenderedSlot::make();
        slot->setAdEventDelegate(heard);
        intermission = ZADIntermission::initWithSlot(slot->adViewEvents());
        auto center = NSNotificationCenter::defaultCenter();
        // Both notification names are appended to heard->lines, interleaved in order with the
        // slot's own events.
        for (const char* name : {kAdModalViewControllerWillPresentFullScreen,
                                 kAdModalViewControllerDidDismissFullScreen}) {
            // Each token is kept so TearDown can remove its observer; otherwise a block capturing
            // this would outlive the fixture.
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr,
                [this, name](const NSNotification&) { heard->lines.push_back(name); }));
        }
    }
    void TearDown() override {
        for (const auto& token : tokens) {
            NSNotificationCenter::defaultCenter()->removeObserver(token);
        }
    }

    TaskEnvironment environment;
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    std::shared_ptr<ZADSlot> slot;
    std::shared_ptr<ZADIntermission> intermission;
    std::vector<std::shared_ptr<NSObject>> tokens;
};

TEST_F(IntermissionTest, TheFirstToJoinBeginsItAndTheLastToLeaveEndsIt) {
    // Without a slot there is no intermission.
    EXPECT_FALSE(ZADIntermission::initWithSlot(nullptr));
    auto application = UIApplication::sharedApplication();
    // Starts with the idle timer enabled, so the test sees the intermission turn it off.
    application->setIdleTimerDisabled(false);
    auto screen = Participant::make(intermission);
    auto browser = Participant::make(intermission);
    intermission->addParticipant(screen);
    // Only the first join begins the round: a single pair of notifications is heard for the two
    // participants.
    intermission->addParticipant(browser);
    EXPECT_THAT(heard->lines,
                ElementsAre("kAdModalViewControllerWillPresentFullScreen", "slot will present"));
    EXPECT_TRUE(application->isIdleTimerDisabled());

    heard->lines.clear();
    // While another participant remains, one leaving completely is not heard.
    browser->relinquishScreenWithCompletion(nullptr);
    browser->finishLeaving();
    EXPECT_THAT(heard->lines, IsEmpty());
    // The last participant's "will" alone sends the slot's will-dismiss and restores the idle
    // timer before any "did".
    screen->relinquishScreenWithCompletion(nullptr);
    EXPECT_THAT(heard->lines, ElementsAre("slot will dismiss"));
    EXPECT_FALSE(application->isIdleTimerDisabled());
    screen->finishLeaving();
    EXPECT_THAT(heard->lines,
                ElementsAre("slot will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                            "slot did dismiss"));
    // A second "did" for the same participant is nothing.
    screen->finishLeaving();
    // Still three lines: the round was already over.
    EXPECT_EQ(heard->lines.size(), 3u);
}

TEST_F(IntermissionTest, ADidWithoutAWillStillEndsInOrder) {
    auto screen = Participant::make(intermission);
    intermission->addParticipant(screen);
    heard->lines.clear();
    // A "did" with no "will" still produces the full ending: will-dismiss, then the process
    // notification, then did-dismiss.
    screen->finishLeaving();
    EXPECT_THAT(heard->lines,
                ElementsAre("slot will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                            "slot did dismiss"));
    // It may begin again.
    heard->lines.clear();
    // The same participant joining again after the end begins a new round.
    intermission->addParticipant(screen);
    EXPECT_THAT(heard->lines,
                ElementsAre("kAdModalViewControllerWillPresentFullScreen", "slot will present"));
}

TEST_F(IntermissionTest, AParticipantThatGoesAwayEndsItAtTheNextCallOrWithTheIntermission) {
    auto screen = Participant::make(intermission);
    intermission->addParticipant(screen);
    // Drops the test's only reference. The next call, even with a null participant, finds nobody
    // left and ends the round.
    screen.reset();
    heard->lines.clear();
    intermission->participantDidRelinquishScreen(nullptr);
    EXPECT_THAT(heard->lines,
                ElementsAre("slot will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                            "slot did dismiss"));

    // Gone with the intermission itself: still ended.
    heard->lines.clear();
    auto other = ZADIntermission::initWithSlot(slot->adViewEvents());
    // The participant refers to no intermission; `other` only holds it as a participant.
    auto participant = Participant::make(nullptr);
    other->addParticipant(participant);
    // Destroying an intermission mid-round ends the round with the full sequence.
    other.reset();
    EXPECT_THAT(heard->lines,
                ElementsAre("kAdModalViewControllerWillPresentFullScreen", "slot will present",
                            "slot will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                            "slot did dismiss"));
    // Even when its participant went first, without a word.
    heard->lines.clear();
    other = ZADIntermission::initWithSlot(slot->adViewEvents());
    other->addParticipant(participant);
    // The participant is gone before its intermission, and it said nothing.
    participant.reset();
    other.reset();
    EXPECT_THAT(heard->lines,
                ElementsAre("kAdModalViewControllerWillPresentFullScreen", "slot will present",
                            "slot will dismiss", "kAdModalViewControllerDidDismissFullScreen",
                            "slot did dismiss"));
}

// Rounds of the same intermission, one after another: each round's end puts the status bar
// back only when a participant of that round changed it.
TEST_F(IntermissionTest, TheStatusBarComesBackOnlyWhenAParticipantChangedIt) {
    auto application = UIApplication::sharedApplication();
    // Both orders are run, so each outcome occurs as both the first and the second round of one
    // intermission, and no round's state reaches the next.
    const std::vector<std::vector<bool>> orders = {{false, true}, {true, false}};
    for (const auto& rounds : orders) {
        auto rounded = ZADIntermission::initWithSlot(slot->adViewEvents());
        for (bool overridden : rounds) {
            SCOPED_TRACE(testing::Message()
                         << "order " << rounds[0] << rounds[1] << ", overridden " << overridden);
            // Visible at the start of each round.
            application->setStatusBarHidden(false);
            auto screen = Participant::make(rounded);
            rounded->addParticipant(screen);
            if (overridden) {
                // Only this round's participant announces the override.
                rounded->participantWillOverrideStatusBarVisibility(screen);
            }
            // A participant hides it (or the application itself does, during the ad).
            application->setStatusBarHidden(true);
            screen->finishLeaving();
            // An overridden round's end makes the bar visible again; otherwise the hidden state is
            // left as it was.
            EXPECT_EQ(application->isStatusBarHidden(), !overridden);
        }
    }
}

TEST_F(IntermissionTest, BackInTheForegroundParticipantsLeaveOneAfterAnother) {
    auto first = Participant::make(intermission);
    auto second = Participant::make(intermission);
    // Asked to stay on the foreground return.
    auto staying = Participant::make(intermission, false);
    for (const auto& participant : {first, second, staying}) {
        intermission->addParticipant(participant);
    }
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(
        UIApplicationWillEnterForegroundNotification, nullptr);
    environment.runUntilIdle();
    // One was asked; the next waits until it has left.
    EXPECT_EQ(first->relinquishRequests + second->relinquishRequests, 1);
    auto asked = first->relinquishRequests == 1 ? first : second;
    auto waiting = asked == first ? second : first;
    asked->finishLeaving();
    environment.runUntilIdle();
    // The second is asked only after the first has finished leaving.
    EXPECT_EQ(waiting->relinquishRequests, 1);
    // The staying participant is never asked.
    EXPECT_EQ(staying->relinquishRequests, 0);
    // A participant stops counting as active at its "will": the waiting one has not finished, yet
    // only the staying one is left.
    EXPECT_EQ(intermission->activeParticipants().size(), 1u);
}

} // namespace
