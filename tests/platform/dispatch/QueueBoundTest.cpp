#include "platform/dispatch/QueueBound.h"

#include "platform/dispatch/dispatch.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The value is reached on its queue, from a task or a sync; reached anywhere else (the main
// thread, another thread, another queue), a debug build stops the program there, naming
// the queue; the shipped build does not look.
TEST(QueueBoundTest, TheValueIsReachedOnItsQueueOnly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
    const dispatch_queue_t queue = dispatch_queue_create("names", DISPATCH_QUEUE_SERIAL);
    const dispatch_queue_t other = dispatch_queue_create("other", DISPATCH_QUEUE_SERIAL);
    QueueBound<std::vector<std::string>> names{queue};

    dispatch_async(queue, [&] { names->push_back("task"); });
    environment.runUntilIdle();
    dispatch_sync(queue, [&] { names->push_back("sync"); });
    std::vector<std::string> seen;
    dispatch_sync(queue, [&] { seen = *names; });
    EXPECT_EQ(seen, (std::vector<std::string>{"task", "sync"}));

    if (!DCHECK_IS_ON()) {
        return;
    }
    const struct {
        const char* name;
        std::function<void()> reach;
    } elsewhere[] = {
        {"the main thread", [&] { names->clear(); }},
        {"another thread", [&] { std::thread([&] { names->clear(); }).join(); }},
        {"another queue", [&] { dispatch_sync(other, [&] { names->clear(); }); }},
    };
    for (const auto& c : elsewhere) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.reach(), "called off its queue names");
    }
}

} // namespace
