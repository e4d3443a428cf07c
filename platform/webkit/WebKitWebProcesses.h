// The web processes WebKit starts, as the kernel lists this process's children: which of
// them a load started, and whether those still run once their views have gone (WebKit
// tells neither). Main thread.
#pragma once

#include <sys/types.h>

#include <vector>

class WebKitWebProcesses {
public:
    // A child by its pid and its start time (in clock ticks since boot), which tell it apart
    // from a later process given the same pid.
    struct Process {
        pid_t pid = 0;
        unsigned long long startTime = 0;
        friend bool operator==(const Process&, const Process&) = default;
    };

    // The web processes among this process's children that run (ended ones waiting to be
    // reaped left out).
    static std::vector<Process> running();
    // Whether `process` still runs as one of them: a single read, where running() reads a
    // file for every thread of this process.
    static bool isRunning(const Process& process);
    // Those of `after` not in `before`.
    static std::vector<Process> startedBetween(const std::vector<Process>& before,
                                               const std::vector<Process>& after);
};
