#include "platform/webkit/WebKitMemoryBudget.h"

#include "platform/base/Check.h"
#include "platform/base/Locked.h"
#include "platform/base/ProcessEnd.h"
#include "platform/base/ProcessResets.h"
#include "platform/webkit/WebKitHomeContext.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A process the thread reads, through handles of its own: the process itself (which a later
// process given the same pid is not) and its memory counts.
struct WatchedProcess {
    WebKitWebProcesses::Process process;
    int handle = -1;
    int counts = -1;
    unsigned heldMB = 0;
    bool ended = false;
};

struct MemoryBudgetState {
    std::atomic<unsigned> processLimitMB = WebKitHomeContext::kProcessMemoryLimitMB;
    std::atomic<unsigned> totalLimitMB = WebKitMemoryBudget::kTotalMemoryMB;
    // The web processes told of, for the thread to take.
    Locked<std::vector<WebKitWebProcesses::Process>> told;
    // The processes the thread ended, the latest last.
    Locked<std::deque<std::pair<WebKitWebProcesses::Process, WebKitMemoryBudget::Ending>>> endings;
    // Written to wake the thread: a process told of, or its end asked.
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Main thread only.
    std::jthread thread;
    bool ended = false;
    std::function<void(const WebKitMemoryBudget::Ending&)> networkProcessEndHandler;
    // Counts the resets: an end told after one is of a former test's process.
    std::atomic<unsigned> generation = 0;
};

MemoryBudgetState& memoryBudget() {
    static auto* shared = new MemoryBudgetState;
    return *shared;
}

void wakeMemoryThread() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(memoryBudget().wake, &one, sizeof one);
}

bool endedForMemory(const WebKitWebProcesses::Process& process) {
    return WebKitMemoryBudget::endingOf(process).has_value();
}

// Handles on `process`, just listed (or checked) as running; none when it went meanwhile.
std::optional<WatchedProcess> openWatchedProcess(const WebKitWebProcesses::Process& process) {
    WatchedProcess watched{process};
    watched.handle = static_cast<int>(syscall(SYS_pidfd_open, process.pid, 0));
    const std::string counts = "/proc/" + std::to_string(process.pid) + "/statm";
    watched.counts = open(counts.c_str(), O_RDONLY | O_CLOEXEC);
    if (watched.handle < 0 || watched.counts < 0) {
        close(watched.handle);
        close(watched.counts);
        return std::nullopt;
    }
    return watched;
}

void forgetProcess(WatchedProcess& watched) {
    close(watched.handle);
    close(watched.counts);
}

void addProcess(std::vector<WatchedProcess>& watching, const WebKitWebProcesses::Process& process) {
    if (endedForMemory(process) ||
        std::any_of(watching.begin(), watching.end(),
                    [&](const WatchedProcess& watched) { return watched.process == process; })) {
        return;
    }
    if (auto watched = openWatchedProcess(process)) {
        watching.push_back(*watched);
    }
}

// The process's own resident memory in MiB from the text of its statm file: its resident
// pages less those shared with files and other processes ("size resident shared ..." in
// pages).
std::optional<unsigned> heldMBInCounts(const char* text) {
    unsigned long long size = 0;
    unsigned long long resident = 0;
    unsigned long long shared = 0;
    if (std::sscanf(text, "%llu %llu %llu", &size, &resident, &shared) != 3) {
        return std::nullopt;
    }
    static const auto pageBytes = static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    return static_cast<unsigned>((resident > shared ? resident - shared : 0) * pageBytes >> 20);
}

// What the process holds, none once it has gone.
std::optional<unsigned> ownMemoryMB(const WatchedProcess& watched) {
    pollfd gone{watched.handle, POLLIN, 0};
    if (poll(&gone, 1, 0) != 0) {
        return std::nullopt;
    }
    char text[256];
    const ssize_t length = pread(watched.counts, text, sizeof text - 1, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    text[length] = '\0';
    return heldMBInCounts(text);
}

// Tells the main thread's handler that the network process was ended, through an idle
// source of the main context (never g_main_context_invoke, which would run it on this
// thread whenever the main thread is between two turns of its loop).
void tellNetworkProcessEnded(const WebKitMemoryBudget::Ending& ending) {
    struct Told {
        WebKitMemoryBudget::Ending ending;
        unsigned generation = 0;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            const auto* told = static_cast<Told*>(data);
            MemoryBudgetState& shared = memoryBudget();
            if (told->generation == shared.generation && shared.networkProcessEndHandler) {
                shared.networkProcessEndHandler(told->ending);
            }
            return G_SOURCE_REMOVE;
        },
        new Told{ending, memoryBudget().generation},
        [](gpointer data) { delete static_cast<Told*>(data); });
}

// Notes why, then kills: the engines hear of the end only after it is noted.
void endForMemory(WatchedProcess& watched, WebKitMemoryBudget::Ending ending) {
    memoryBudget().endings.withLock([&](auto& endings) {
        endings.emplace_back(watched.process, ending);
        if (endings.size() > WebKitMemoryBudget::kRememberedEndings) {
            endings.pop_front();
        }
    });
    syscall(SYS_pidfd_send_signal, watched.handle, SIGKILL, nullptr, 0);
    watched.ended = true;
    if (watched.process.kind == WebKitWebProcesses::Kind::Network) {
        tellNetworkProcessEnded(ending);
    }
}

// Reads every process, ends those past a bound, and says how long the next reading may wait.
std::chrono::milliseconds readAndBound(std::vector<WatchedProcess>& watching) {
    std::erase_if(watching, [](WatchedProcess& watched) {
        const auto held = ownMemoryMB(watched);
        if (!held) {
            forgetProcess(watched);
            return true;
        }
        watched.heldMB = *held;
        return false;
    });
    const unsigned processLimit = memoryBudget().processLimitMB;
    const unsigned totalLimit = memoryBudget().totalLimitMB;
    for (WatchedProcess& watched : watching) {
        if (watched.heldMB > processLimit) {
            endForMemory(watched,
                         {WebKitMemoryBudget::Bound::Process, watched.heldMB, processLimit});
        }
    }
    unsigned total = 0;
    for (const WatchedProcess& watched : watching) {
        total += watched.ended ? 0 : watched.heldMB;
    }
    while (total > totalLimit) {
        auto largest = std::max_element(
            watching.begin(), watching.end(), [](const WatchedProcess& a, const WatchedProcess& b) {
                const auto size = [](const WatchedProcess& w) { return w.ended ? 0 : w.heldMB; };
                return size(a) < size(b);
            });
        if (largest == watching.end() || largest->ended) {
            break;
        }
        endForMemory(*largest, {WebKitMemoryBudget::Bound::Total, total, totalLimit});
        total -= largest->heldMB;
    }
    std::erase_if(watching, [](WatchedProcess& watched) {
        if (watched.ended) {
            forgetProcess(watched);
        }
        return watched.ended;
    });
    // The time the fastest page would take to pass its process's limit, and all of them
    // together, growing at once, the total.
    const long growth = WebKitMemoryBudget::kFastestGrowthMBPerSecond;
    long milliseconds = WebKitMemoryBudget::kSlowestReadMilliseconds;
    for (const WatchedProcess& watched : watching) {
        milliseconds = std::min(
            milliseconds,
            (static_cast<long>(processLimit) - static_cast<long>(watched.heldMB)) * 1000 / growth);
    }
    if (!watching.empty()) {
        milliseconds =
            std::min(milliseconds, (static_cast<long>(totalLimit) - static_cast<long>(total)) *
                                       1000 / (growth * static_cast<long>(watching.size())));
    }
    return std::chrono::milliseconds(
        std::max<long>(milliseconds, WebKitMemoryBudget::kFastestReadMilliseconds));
}

// Asks the scheduler to run this thread soon after it wakes: a thread of short slices is
// picked before those of longer ones (from Linux 6.12; earlier kernels ignore it). On a
// crowded machine the reading would otherwise wait behind the pages it reads, which allocate
// hundreds of MiB meanwhile.
void askForPromptTurns() {
    // The kernel's sched_attr (its first version), which the C library does not declare.
    struct {
        uint32_t size;
        uint32_t policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime;
        uint64_t deadline;
        uint64_t period;
    } attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.runtime = uint64_t{WebKitMemoryBudget::kSliceMicroseconds} * 1000;
    syscall(SYS_sched_setattr, 0, &attributes, 0);
}

void watchProcesses(const std::stop_token& stop) {
    askForPromptTurns();
    std::vector<WatchedProcess> watching;
    std::chrono::steady_clock::time_point listRead;
    while (!stop.stop_requested()) {
        for (const WebKitWebProcesses::Process& process : memoryBudget().told.exchange({})) {
            addProcess(watching, process);
        }
        if (std::chrono::steady_clock::now() >= listRead) {
            for (const WebKitWebProcesses::Process& process :
                 WebKitWebProcesses::runningWithNetworkProcess()) {
                addProcess(watching, process);
            }
            listRead = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(WebKitMemoryBudget::kListReadMilliseconds);
        }
        const auto wait = readAndBound(watching);
        pollfd woken{memoryBudget().wake, POLLIN, 0};
        if (poll(&woken, 1, static_cast<int>(wait.count())) > 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = read(memoryBudget().wake, &count, sizeof count);
        }
    }
    for (WatchedProcess& watched : watching) {
        forgetProcess(watched);
    }
}

void stopMemoryThread() {
    MemoryBudgetState& shared = memoryBudget();
    if (shared.thread.joinable()) {
        shared.thread.request_stop();
        wakeMemoryThread();
        shared.thread.join();
    }
    shared.thread = std::jthread();
}

const ProcessEnd::Registration kWebKitMemoryBudgetEnd(ProcessEnd::Stage::WebViews,
                                                      &WebKitMemoryBudget::end);
const ProcessResets::Registration kWebKitMemoryBudgetReset(ProcessResets::Stage::Frameworks,
                                                           &WebKitMemoryBudget::resetForTesting);

} // namespace

std::optional<WebKitWebProcesses::Process> WebKitMemoryBudget::noteWebProcess(pid_t pid) {
    CHECK_ON_MAIN_THREAD();
    const auto process = WebKitWebProcesses::runningWebProcess(pid);
    MemoryBudgetState& shared = memoryBudget();
    if (!process || shared.ended) {
        return process;
    }
    shared.told.withLock([&](auto& told) { told.push_back(*process); });
    if (!shared.thread.joinable()) {
        shared.thread = std::jthread(watchProcesses);
    }
    wakeMemoryThread();
    return process;
}

void WebKitMemoryBudget::setNetworkProcessEndHandler(std::function<void(const Ending&)> handler) {
    CHECK_ON_MAIN_THREAD();
    memoryBudget().networkProcessEndHandler = std::move(handler);
}

std::optional<WebKitMemoryBudget::Ending>
WebKitMemoryBudget::endingOf(const WebKitWebProcesses::Process& process) {
    return memoryBudget().endings.withLock([&](const auto& endings) -> std::optional<Ending> {
        for (const auto& [ended, ending] : endings) {
            if (ended == process) {
                return ending;
            }
        }
        return std::nullopt;
    });
}

std::optional<unsigned> WebKitMemoryBudget::heldMB(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/statm";
    const int counts = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (counts < 0) {
        return std::nullopt;
    }
    char text[256];
    const ssize_t length = read(counts, text, sizeof text - 1);
    close(counts);
    if (length <= 0) {
        return std::nullopt;
    }
    text[length] = '\0';
    return heldMBInCounts(text);
}

void WebKitMemoryBudget::setProcessLimitMB(unsigned megabytes) {
    memoryBudget().processLimitMB = megabytes;
    wakeMemoryThread();
}

void WebKitMemoryBudget::setTotalLimitMBForTesting(unsigned megabytes) {
    memoryBudget().totalLimitMB = megabytes;
    wakeMemoryThread();
}

void WebKitMemoryBudget::resetForTesting() {
    stopMemoryThread();
    MemoryBudgetState& shared = memoryBudget();
    shared.told.store({});
    shared.endings.store({});
    shared.totalLimitMB = kTotalMemoryMB;
    shared.ended = false;
    ++shared.generation;
}

void WebKitMemoryBudget::end() {
    stopMemoryThread();
    memoryBudget().ended = true;
}
