// The bound on what the web engine's processes hold in memory (the web processes and the
// network process every page shares), read by a thread of its own from the kernel's counts
// (nothing of a page is walked, nothing runs on the main thread). WebKit ends a process past
// its context's limit only at its own check, once a second, and with a measure it refreshes
// once a second however often it is asked to look: a page allocating at full speed (near
// 2 GB a second) is a gigabyte past the limit by then. So each process is read here often
// enough that none is seen at half again its limit: every kSlowestReadMilliseconds while all
// are far from the bounds, more often as one comes near, down to kFastestReadMilliseconds
// (each is taken to allocate kFastestGrowthMBPerSecond at most, all of them at once). What
// counts is a process's own memory, its resident anonymous pages (those of the libraries it
// shares with other processes left out), as WebKit's own limit counts it.
//
// - A process past the per-process limit (WebKitHomeContext::kProcessMemoryLimitMB) is
//   ended.
// - Past kTotalMemoryMB for the processes together, the one holding the most is ended (an
//   ad page that grew: the program's own pages hold a few tens of MiB), then the next,
//   until the rest fit.
// A process is killed from the thread through a handle on the process itself (a later
// process given its pid cannot be hit) and noted first, so that the engines whose pages it
// held tell their clients the pages ended for their memory. The network process keeps what
// pages put there (their Blobs, their third-party frames' local storage) and carries every
// page's loads: ended, each page that used it has lost part of itself, and the handler set
// with setNetworkProcessEndHandler ends them; WebKit starts another network process for the
// next loads. The web processes are found as they tell of themselves, and with the network
// process in the kernel's list of this process's children. The thread starts with the
// first web process told of and ends with the web views at the program's end.
#pragma once

#include "platform/webkit/WebKitWebProcesses.h"

#include <functional>
#include <optional>
#include <sys/types.h>

class WebKitMemoryBudget {
public:
    // What every web process together may hold (tests: a small one, met quickly).
    static constexpr unsigned kTotalMemoryMB = 1536;
    static constexpr unsigned kFastestReadMilliseconds = 5;
    static constexpr unsigned kSlowestReadMilliseconds = 100;
    static constexpr unsigned kFastestGrowthMBPerSecond = 4000;
    // The thread's turns on a CPU are this short (a read of every process takes a few
    // microseconds), so that the scheduler runs it soon after it wakes.
    static constexpr unsigned kSliceMicroseconds = 100;
    // How often the kernel's list of this process's children is read for processes nobody
    // told of (the network process, a web process that has not told its pid yet).
    static constexpr unsigned kListReadMilliseconds = 250;

    enum class Bound { Process, Total };
    struct Ending {
        Bound bound = Bound::Process;
        // What the process (or all of them, past the total) held, and the bound, in MiB.
        unsigned heldMB = 0;
        unsigned limitMB = 0;
    };

    // The web process `pid`, as it told of itself: watched from now on (the thread starts
    // with the first). None when it is not one of our web processes that runs.
    static std::optional<WebKitWebProcesses::Process> noteWebProcess(pid_t pid);
    // Told on the main thread of each network process the budget ended, and why (the
    // latest handler set; an end the budget no longer awaits, after a reset, is not told).
    static void setNetworkProcessEndHandler(std::function<void(const Ending&)> handler);
    // Why the budget ended `process`, when it did; any thread. Kept for the last
    // kRememberedEndings processes it ended.
    static std::optional<Ending> endingOf(const WebKitWebProcesses::Process& process);
    static constexpr size_t kRememberedEndings = 64;

    // What the process `pid` holds as the budget counts it, in MiB; none when it cannot be
    // read (it has gone). Any thread.
    static std::optional<unsigned> heldMB(pid_t pid);

    // The per-process limit, from now on (WebKitHomeContext sets it).
    static void setProcessLimitMB(unsigned megabytes);
    // The total, from now on; kTotalMemoryMB again at reset.
    static void setTotalLimitMBForTesting(unsigned megabytes);
    // Stops the thread (it starts again with the next web process told of) and forgets
    // the endings.
    static void resetForTesting();
    // Stops the thread for good, as the program ends.
    static void end();
};
