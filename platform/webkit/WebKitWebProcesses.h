// The web processes WebKit starts, and its network process, as the kernel lists this
// process's children: which of them a load started, and whether those still run once their
// views have gone (WebKit tells neither). Any thread: each call reads the kernel's lists
// afresh and keeps nothing.
#pragma once

#include <sys/types.h>

#include <optional>
#include <vector>

class WebKitWebProcesses {
public:
    // A web process, or the network process every page's loads, Blobs and third-party
    // frames' local storage go through.
    enum class Kind { Web, Network };
    // A child by its pid and its start time (in clock ticks since boot), which tell it apart
    // from a later process given the same pid.
    struct Process {
        pid_t pid = 0;
        unsigned long long startTime = 0;
        Kind kind = Kind::Web;
        friend bool operator==(const Process&, const Process&) = default;
    };

    // The web processes among this process's children that run (ended ones waiting to be
    // reaped left out).
    static std::vector<Process> running();
    // Those and the network process (two for a moment, as WebKit replaces one that ended).
    static std::vector<Process> runningWithNetworkProcess();
    // The child `pid` when it is one of them and runs.
    static std::optional<Process> runningWebProcess(pid_t pid);
    // Whether `process` still runs as one of them: a single read, where running() reads a
    // file for every thread of this process.
    static bool isRunning(const Process& process);
    // Those of `after` not in `before`.
    static std::vector<Process> startedBetween(const std::vector<Process>& before,
                                               const std::vector<Process>& after);
    // Kills every one that runs (and one forked to become one), and WebKit's network
    // process, and waits, at most
    // kEndTimeLimitMilliseconds, for them to be gone: at the program's end, before the X
    // server they draw on stops, so that none outlives the program. WebKit ends a
    // view's process only once the process has finished starting; one still starting (a
    // view made as the program ends) would run on after the program and complain on its
    // terminal that the display is gone. The toolkit must not run again afterwards (a
    // start it was waiting for has failed).
    static void endAll();
    static constexpr int kEndTimeLimitMilliseconds = 2000;
};
