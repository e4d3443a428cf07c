#include "platform/base/TerminationSignals.h"

#include "platform/base/NSRunLoop.h"
#include "platform/base/NSThread.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class TerminationSignalsTest : public ::testing::Test {
protected:
    // Each signal as a program started from a terminal finds it: a shell's background job
    // (how a test run may be started) inherits SIGINT ignored, which install() keeps.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        for (const int signalNumber : TerminationSignals::kSignals) {
            signal(signalNumber, SIG_DFL);
        }
    }
    void TearDown() override {
        TerminationSignals::resetForTesting();
        signal(SIGINT, SIG_DFL);
    }

    TaskEnvironment environment;
};

// The first signal is taken in the handler and handed to the main loop when it turns; one
// that whoever started the process ignored (SIGINT in a shell's background job) stays so.
TEST_F(TerminationSignalsTest, TheFirstSignalReachesTheMainLoopAndAnIgnoredOneStaysIgnored) {
    signal(SIGINT, SIG_IGN);
    TerminationSignals::install();
    std::vector<int> handled;
    TerminationSignals::watch([&](int signalNumber) {
        EXPECT_TRUE(NSThread::isMainThread());
        handled.push_back(signalNumber);
    });
    raise(SIGINT);
    EXPECT_EQ(TerminationSignals::taken(), 0) << "ignored";
    raise(SIGHUP);
    EXPECT_EQ(TerminationSignals::taken(), SIGHUP);
    EXPECT_TRUE(handled.empty()) << "nothing runs inside the handler";
    NSRunLoop::mainRunLoop().runUntilIdle();
    EXPECT_EQ(handled, std::vector<int>{SIGHUP});
}

// A second signal, of either kind, ends the process at once by itself, though the main loop
// never turned to handle the first.
TEST_F(TerminationSignalsTest, ASecondSignalEndsTheProcessAtOnceWithoutTheMainLoop) {
    const struct {
        int first;
        int second;
    } cases[] = {{SIGINT, SIGINT}, {SIGTERM, SIGHUP}, {SIGHUP, SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.first)) + ", then " + strsignal(c.second));
        EXPECT_EXIT(
            {
                TerminationSignals::install();
                raise(c.first);
                if (TerminationSignals::taken() != c.first) {
                    _exit(3);
                }
                raise(c.second);
                _exit(4);
            },
            ::testing::KilledBySignal(c.second), "");
    }
}

// The program's end over, the process dies by the signal taken, as if nothing handled it.
TEST_F(TerminationSignalsTest, TheProcessDiesByTheSignalTaken) {
    EXPECT_EXIT(
        {
            TerminationSignals::install();
            TerminationSignals::dieByTakenSignal();
            raise(SIGTERM);
            TerminationSignals::dieByTakenSignal();
            _exit(4);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

// Held for a program to start in the process's place, a signal is taken by no handler: it
// waits, pending and blocked, across the exec, for the new program's handler. One taken
// before the hold refuses it: the process ends by that one rather than start again.
TEST_F(TerminationSignalsTest, ASignalDuringTheHoldWaitsAcrossTheExecForTheNewProgram) {
    EXPECT_EXIT(
        {
            TerminationSignals::install();
            if (!TerminationSignals::holdForReplacement()) {
                _exit(5);
            }
            kill(getpid(), SIGINT);
            if (TerminationSignals::taken() != 0) {
                _exit(6);
            }
            // SIGINT's bit, pending (to the thread or the process) and blocked.
            execl("/bin/sh", "sh", "-c",
                  "s=/proc/$$/status; field() { echo 0x$(grep \"^$1:\" $s | cut -f2); }; "
                  "[ $(( ($(field SigPnd) | $(field ShdPnd)) & $(field SigBlk) & 2 )) -ne 0 ] "
                  "&& exit 3; exit 4",
                  nullptr);
            _exit(7);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(
        {
            TerminationSignals::install();
            raise(SIGTERM);
            _exit(TerminationSignals::holdForReplacement() ? 5 : 3);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
