/*
 * Runs CHECK, CHECK_ON_MAIN_THREAD and DCHECK in death tests. A failed check must end the process
 * with a message matching a regex, and a passing one must return. It also counts how many times
 * each condition is evaluated, to show that DCHECK evaluates its condition only when
 * DCHECK_IS_ON().
 */
#include "platform/base/Check.h"

#include "platform/base/NSThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace {

// Runs the call on a new thread and waits for it, so CHECK_ON_MAIN_THREAD sees a thread other than
// the main one.
void offTheMainThread(const std::function<void()>& call) {
    std::thread(call).join();
}

TEST(CheckTest, AFailedCheckStopsTheProgramSayingWhereAndWhat) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        std::function<void()> check;
        // Empty when the check holds.
        std::string dies;
    } cases[] = {
        {"a check that holds", [] { CHECK(2 + 2 == 4); }, ""},
        {"a failed check", [] { CHECK(2 + 2 == 5); },
         "CheckTest.cpp:[0-9]+: operator\\(\\): check failed: 2 \\+ 2 == 5"},
        {"the main thread on the main thread", [] { CHECK_ON_MAIN_THREAD(); }, ""},
        {"the main thread elsewhere", [] { offTheMainThread([] { CHECK_ON_MAIN_THREAD(); }); },
         "called off the main thread"},
        {"a debug check, which only a debug build runs", [] { DCHECK(false); },
         DCHECK_IS_ON() ? "check failed: false" : ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dies.empty()) {
            c.check();
        } else {
            // Here dies is a regex that the dying process's error output must match.
            EXPECT_DEATH(c.check(), c.dies);
        }
    }
}

TEST(CheckTest, TheConditionOfADebugCheckIsEvaluatedOnlyInDebugBuilds) {
    int evaluated = 0;
    DCHECK(++evaluated == 1);
    EXPECT_EQ(evaluated, DCHECK_IS_ON() ? 1 : 0);
    // Whatever the build, CHECK evaluates its condition exactly once.
    CHECK(++evaluated > 0);
    EXPECT_EQ(evaluated, DCHECK_IS_ON() ? 2 : 1) << "a check always runs, once";
}

} // namespace
