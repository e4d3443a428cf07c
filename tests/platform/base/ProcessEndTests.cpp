#include "platform/base/ProcessEnd.h"

#include "platform/base/TerminationSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The web views go first, the URL loads before the pools their completions use, and the X
// server they draw on last; each stage's steps keep the order they registered in, and the
// whole end runs once.
TEST(ProcessEndTest, WebViewsThenMediaPipelinesThenLoadsThenPoolsAndTheDisplayLastOnce) {
    ProcessEnd end;
    std::vector<std::string> ran;
    const auto note = [&](const char* name) { return [&ran, name] { ran.push_back(name); }; };
    end.add(ProcessEnd::Stage::Display, note("X server"));
    end.add(ProcessEnd::Stage::Pools, note("global pool"));
    end.add(ProcessEnd::Stage::MediaPipelines, note("players"));
    end.add(ProcessEnd::Stage::WebViews, note("web views"));
    end.add(ProcessEnd::Stage::Pools, note("loader pool"));
    end.add(ProcessEnd::Stage::Loads, note("URL loads"));

    end.run();
    EXPECT_EQ(ran, (std::vector<std::string>{"web views", "players", "URL loads", "global pool",
                                             "loader pool", "X server"}));
    end.run();
    EXPECT_EQ(ran.size(), 6u) << "the program ends once";
}

// Asked to end by a signal, the process does not return from main once its end has run: it
// flushes what it printed and dies by that signal, and a relaunch asked for is not started.
TEST(ProcessEndTest, ASignalTakenEndsTheProcessByItAfterTheEndAndStartsNoReplacement) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool relaunch : {false, true}) {
        SCOPED_TRACE(relaunch ? "a relaunch asked for" : "no relaunch");
        EXPECT_EXIT(
            {
                // As from a terminal: a shell's background job inherits SIGINT ignored.
                signal(SIGINT, SIG_DFL);
                ProcessEnd end;
                if (relaunch) {
                    end.replaceWith([] { _exit(5); });
                }
                TerminationSignals::install();
                std::fputs("printed before the end", stderr);
                raise(SIGINT);
                end.run();
                end.endIfCannotReturn(0);
                _exit(4);
            },
            ::testing::KilledBySignal(SIGINT), "printed before the end");
    }
}

} // namespace
