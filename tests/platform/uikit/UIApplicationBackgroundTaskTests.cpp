// Background tasks: how long an open task may run once the application is in the
// background, and which stays' expiries count.
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Application : public UIApplicationDelegate {};

TEST(UIApplicationBackgroundTask, OpenTasksExpireOnlyWhenTheirStayInTheBackgroundRunsOut) {
    // Wait steps are measured against this allowance, so cases sit exactly on it or one second
    // short of it.
    const double allowance = UIApplication::kBackgroundTimeAllowance;
    struct Step {
        enum { Background, Foreground, Wait, End } what;
        // Only Wait steps read seconds; the other steps leave it at 0.
        double seconds = 0;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool expired;
    } cases[] = {
        {"the allowance runs out", {{Step::Background}, {Step::Wait, allowance}}, true},
        {"just before it", {{Step::Background}, {Step::Wait, allowance - 1}}, false},
        {"ended in time", {{Step::Background}, {Step::End}, {Step::Wait, allowance}}, false},
        {"back in the foreground",
         {{Step::Background}, {Step::Foreground}, {Step::Wait, allowance}},
         false},
        // The first stay's expiry falls inside the second one, which has time left.
        {"a later stay keeps its own time",
         {{Step::Background},
          {Step::Wait, 100},
          {Step::Foreground},
          {Step::Background},
          {Step::Wait, allowance - 100}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TaskEnvironment environment;
        // Reset before taking the shared application so each case launches afresh instead of
        // inheriting the previous case's state and open task.
        UIApplication::resetForTesting();
        auto application = UIApplication::sharedApplication();
        application->launch(std::make_shared<Application>());
        // The task is begun in the foreground, so its allowance can only start counting at a
        // Background step.
        application->enterForeground();
        int expiries = 0;
        const auto task =
            application->beginBackgroundTaskWithExpirationHandler([&] { ++expiries; });
        EXPECT_NE(task, UIBackgroundTaskInvalid);
        for (const auto& step : c.steps) {
            switch (step.what) {
            case Step::Background:
                application->enterBackground();
                break;
            case Step::Foreground:
                application->enterForeground();
                break;
            case Step::Wait:
                environment.fastForwardBy(step.seconds);
                break;
            case Step::End:
                application->endBackgroundTask(task);
                break;
            }
        }
        // Each stay counts on its own. In the last case 100 seconds pass, the application returns
        // to the foreground, then waits allowance - 100 in the second stay. The allowance is
        // reached overall but not within either stay, so no expiry is expected.
        EXPECT_EQ(expiries, c.expired ? 1 : 0);
        if (c.expired) {
            // An expired task no longer counts as open.
            EXPECT_EQ(application->backgroundTaskCount(), 0u);
        }
    }
}

} // namespace
