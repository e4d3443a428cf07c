// The image library starts on whichever thread first works a picture, while the program's
// other threads run: it must not write the environment then (see ProcessEnvironment).
#include "platform/coreimage/VipsRuntime.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentArrayWatch.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// In a fresh test program, whose main prepared the environment: the library started on a
// worker, then what became of the environment's array.
void startOnAWorker(const std::vector<std::string>&, int writeFd) {
    const EnvironmentArrayWatch watch;
    bool started = false;
    std::thread([&] { started = VipsRuntime::start(); }).join();
    const std::string outcome = started ? watch.outcome() : "not started";
    if (write(writeFd, outcome.data(), outcome.size()) != static_cast<ssize_t>(outcome.size())) {
        _exit(6);
    }
}
const ChildProcess::Registration kStartOnAWorker("vips-start-on-a-worker", &startOnAWorker);

TEST(VipsRuntimeTest, StartingOnAWorkerLeavesTheEnvironmentsArrayInPlace) {
    // The library's start in this program named its home already: the child names it itself.
    const auto result =
        ChildProcess::run("vips-start-on-a-worker", {}, std::chrono::seconds(60), {"VIPSHOME"});
    ASSERT_TRUE(result.ended);
    ASSERT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.status;
    EXPECT_EQ(result.written, "kept");
}

} // namespace
