// The process's record of full-screen presentations: each one counts from its beginning to
// its one end, whether its holder ends it or lets it go, and what the process hears of it.
#include "ads/core/slot/ZADFullScreenPresentations.h"

#include "ads/core/slot/ZADSlotNotifications.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Records each will-present and did-dismiss notification by name, adding " (presenter)" when the
// notification's object is the fixture's presenter.
class FullScreenPresentationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto center = NSNotificationCenter::defaultCenter();
        for (const char* name : {kAdModalViewControllerWillPresentFullScreen,
                                 kAdModalViewControllerDidDismissFullScreen}) {
            // The tokens are kept so that TearDown can remove these observers; their blocks
            // capture this and must not outlive the fixture.
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this, name](const NSNotification& notification) {
                    // The non-null check matters after presenter.reset(): a notification with no
                    // object would otherwise equal the null presenter and be marked as its own.
                    heard.push_back(std::string(name) +
                                    (notification.object() && notification.object() == presenter
                                         ? " (presenter)"
                                         : ""));
                }));
        }
    }
    void TearDown() override {
        for (const auto& token : tokens) {
            NSNotificationCenter::defaultCenter()->removeObserver(token);
        }
    }

    TaskEnvironment environment;
    std::shared_ptr<NSObject> presenter = std::make_shared<NSObject>();
    std::vector<std::string> heard;
    std::vector<std::shared_ptr<NSObject>> tokens;
};

TEST_F(FullScreenPresentationsTest, EachPresentationEndsOnceByItsEndOrItsRelease) {
    {
        // One presentation carries a presenter and the other has none; both count, and each is
        // announced in the order it began.
        auto under = ZADFullScreenPresentations::begin(presenter);
        auto over = ZADFullScreenPresentations::begin(nullptr);
        EXPECT_EQ(ZADFullScreenPresentations::count(), 2u);
        EXPECT_THAT(heard, ElementsAre("kAdModalViewControllerWillPresentFullScreen (presenter)",
                                       "kAdModalViewControllerWillPresentFullScreen"));
        heard.clear();
        over.end();
        // A second end does nothing: the count stays at 1 and only one dismissal is heard.
        over.end();
        EXPECT_FALSE(over.isUp());
        EXPECT_EQ(ZADFullScreenPresentations::count(), 1u);
        EXPECT_THAT(heard, ElementsAre("kAdModalViewControllerDidDismissFullScreen"));

        // Handed on, it still ends once: with its last holder.
        auto moved = std::move(under);
        // Moving the handle leaves the source not up but does not end the presentation, so the
        // count stays at 1.
        EXPECT_FALSE(under.isUp());
        EXPECT_EQ(ZADFullScreenPresentations::count(), 1u);
        heard.clear();
    }
    // Leaving the scope destroys both handles, but only the moved one still holds a live
    // presentation, so exactly one dismissal is heard, marked with the presenter.
    EXPECT_EQ(ZADFullScreenPresentations::count(), 0u);
    EXPECT_THAT(heard, ElementsAre("kAdModalViewControllerDidDismissFullScreen (presenter)"));

    // A handle given another presentation ends the one it held.
    heard.clear();
    auto reused = ZADFullScreenPresentations::begin(nullptr);
    // The new presentation begins before the old one ends, as the order of what is heard shows;
    // the count returns to 1.
    reused = ZADFullScreenPresentations::begin(presenter);
    EXPECT_EQ(ZADFullScreenPresentations::count(), 1u);
    EXPECT_THAT(heard, ElementsAre("kAdModalViewControllerWillPresentFullScreen",
                                   "kAdModalViewControllerWillPresentFullScreen (presenter)",
                                   "kAdModalViewControllerDidDismissFullScreen"));
}

TEST_F(FullScreenPresentationsTest, APresenterThatGoesFirstEndsWithoutItself) {
    auto presentation = ZADFullScreenPresentations::begin(presenter);
    // Releasing the presenter first means the later dismissal is posted with no object.
    presenter.reset();
    heard.clear();
    presentation.end();
    EXPECT_THAT(heard, ElementsAre("kAdModalViewControllerDidDismissFullScreen"));
}

TEST_F(FullScreenPresentationsTest, OnesFromBeforeAResetAreForgotten) {
    auto stale = ZADFullScreenPresentations::begin(nullptr);
    ZADFullScreenPresentations::resetForTesting();
    EXPECT_EQ(ZADFullScreenPresentations::count(), 0u);
    auto fresh = ZADFullScreenPresentations::begin(nullptr);
    heard.clear();
    // After resetForTesting, ending a presentation begun before the reset neither lowers the count
    // of a newer one nor posts a dismissal.
    stale.end();
    EXPECT_EQ(ZADFullScreenPresentations::count(), 1u) << "a stale end took a live one off";
    EXPECT_THAT(heard, IsEmpty());
}

} // namespace
