// What this program's web processes and its network process hold while a test runs, read
// by a thread of the test's own every kIntervalMilliseconds as the memory budget reads it:
// the most each process was seen holding, and the most they were seen holding together. A
// measurement beside the test, not a wait: the test still waits on the engine's answers for
// the bound to act.
#pragma once

#include "platform/base/Locked.h"

#include <sys/types.h>

#include <map>
#include <thread>

class WebProcessMemorySampler {
public:
    static constexpr unsigned kIntervalMilliseconds = 2;
    // The processes are listed anew every so many samples (a process holds nothing yet
    // in its first tens of milliseconds).
    static constexpr unsigned kListEverySamples = 5;

    // Samples from now until it goes.
    WebProcessMemorySampler();
    ~WebProcessMemorySampler();

    // The most one process was seen holding, in MiB.
    unsigned mostOfOneMB() const;
    // The most they were seen holding together, and now, in MiB.
    unsigned mostTogetherMB() const;
    unsigned togetherNowMB() const;
    // How many samples were taken so far: a test that waits on togetherNowMB() waits for a
    // sample taken after what it waits for.
    unsigned long samples() const;

private:
    struct Seen {
        std::map<pid_t, unsigned> mostByProcess;
        unsigned mostTogether = 0;
        unsigned together = 0;
        unsigned long samples = 0;
    };
    Locked<Seen> seen_;
    std::jthread thread_;
};
