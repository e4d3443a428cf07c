// The application's moves between active, inactive and background, and what its observers
// hear of each: an interruption leaves it inactive in the foreground, and it resigns
// active only once however it then goes.
#include "platform/foundation/NSNotification.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class LifecycleApplication : public UIApplicationDelegate {};

TEST(UIApplicationLifecycle, AnInterruptionLeavesTheApplicationInactiveInTheForeground) {
    // Each move maps to one application call in the switch below, and the cases apply them in
    // order after launch.
    enum Move { Resign, Become, Background, Foreground };
    const struct {
        const char* name;
        std::vector<Move> moves;
        UIApplicationState state;
        // The words observers should have heard, in order; a repeated or ignored move adds none.
        std::vector<std::string> heard;
    } cases[] = {
        {"interrupted", {Resign}, UIApplicationState::Inactive, {"resign"}},
        {"interrupted and back",
         {Resign, Become},
         UIApplicationState::Active,
         {"resign", "active"}},
        {"interrupted twice", {Resign, Resign}, UIApplicationState::Inactive, {"resign"}},
        {"sent away while interrupted",
         {Resign, Background},
         UIApplicationState::Background,
         {"resign", "background"}},
        {"back from the background, then the interruption's end",
         {Resign, Background, Foreground, Become},
         UIApplicationState::Active,
         {"resign", "background", "active"}},
        {"not interrupted", {Become}, UIApplicationState::Active, {}},
        {"in the background",
         {Background, Resign, Become},
         UIApplicationState::Background,
         {"resign", "background"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TaskEnvironment environment;
        UIApplication::resetForTesting();
        auto application = UIApplication::sharedApplication();
        application->launch(std::make_shared<LifecycleApplication>());
        std::vector<std::string> heard;
        // The observers capture heard by reference, so their tokens are kept to remove them before
        // heard goes out of scope at the end of the case.
        std::vector<std::shared_ptr<NSObject>> tokens;
        for (const auto& [name, word] :
             {std::pair{UIApplicationWillResignActiveNotification, "resign"},
              std::pair{UIApplicationDidBecomeActiveNotification, "active"},
              std::pair{UIApplicationDidEnterBackgroundNotification, "background"}}) {
            tokens.push_back(
                NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                    name, nullptr, nullptr,
                    [&heard, word = std::string(word)](const NSNotification&) {
                        heard.push_back(word);
                    }));
        }
        for (const Move move : c.moves) {
            switch (move) {
            case Resign:
                application->resignActive();
                break;
            case Become:
                application->becomeActive();
                break;
            case Background:
                application->enterBackground();
                break;
            case Foreground:
                application->enterForeground();
                break;
            }
        }
        // In the last case the application goes to the background straight from active, which
        // already resigns, so the later Resign and Become neither change its state nor add to what
        // is heard.
        EXPECT_EQ(application->applicationState(), c.state);
        // Interrupted twice, it resigns once only. Back from the background, it is heard becoming
        // active only at Become, not at Foreground.
        EXPECT_EQ(heard, c.heard);
        for (const auto& token : tokens) {
            NSNotificationCenter::defaultCenter()->removeObserver(token);
        }
    }
}

// The defaults changed last are written as the application terminates, by the pool, whose
// end bounds the wait for every write under way (a write held for ever is named and left),
// not on the main thread, where nothing would bound it.
TEST(UIApplicationLifecycle, TerminationWritesTheDefaultsOnThePoolWhereTheEndBoundsIt) {
    // Manual global queues run pool work only when the test asks, so the state between terminate
    // and the pool's run can be checked.
    TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
    TestHome home;
    UIApplication::resetForTesting();
    auto application = UIApplication::sharedApplication();
    application->launch(std::make_shared<LifecycleApplication>());
    // Drain the work queued by launch so it can't be mistaken for the termination's write.
    environment.runUntilIdle();
    NSUserDefaults::standardUserDefaults()->setIntegerForKey(7, "lastChange");
    // Looks for any property list under the home's Library/Preferences that holds lastChange. A
    // missing folder sets error and gives an empty loop, so the answer is false rather than an
    // exception.
    const auto written = [&] {
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(
                 std::filesystem::path(home.path()) / "Library" / "Preferences", error)) {
            const auto stored =
                NSPropertyListSerialization::propertyListWithContentsOfFile(file.path(), nullptr);
            // Each level is checked, so a file that doesn't parse or isn't a dictionary simply
            // doesn't count.
            if (stored && stored->dictionary() && stored->dictionary()->contains("lastChange")) {
                return true;
            }
        }
        return false;
    };
    application->terminate(0);
    // Nothing is on disk right after terminate returns: the write waits for the pool, which in
    // Manual mode hasn't run yet.
    EXPECT_FALSE(written()) << "written on the main thread";
    environment.runUntilIdle();
    EXPECT_TRUE(written());
}

} // namespace
