// The application's moves between active, inactive and background, and what its observers
// hear of each: an interruption leaves it inactive in the foreground, and it resigns
// active only once however it then goes.
#include "platform/foundation/NSNotification.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LifecycleApplication : public UIApplicationDelegate {};

TEST(UIApplicationLifecycle, AnInterruptionLeavesTheApplicationInactiveInTheForeground) {
    enum Move { Resign, Become, Background, Foreground };
    const struct {
        const char* name;
        std::vector<Move> moves;
        UIApplicationState state;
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
        EXPECT_EQ(application->applicationState(), c.state);
        EXPECT_EQ(heard, c.heard);
        for (const auto& token : tokens) {
            NSNotificationCenter::defaultCenter()->removeObserver(token);
        }
    }
}

} // namespace
