#include "platform/base/TerminationSignals.h"

#include "platform/base/Check.h"
#include "platform/base/ChildProcesses.h"

#include <glib-unix.h>
#include <glib.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// What the handler and the threads share; only lock-free atomics and plain file
// descriptors, which a signal handler may touch.
constexpr int kNoneTaken = 0;
// Held for a replacement of the program: no handler takes a signal from then on.
constexpr int kHeldForReplacement = -1;
std::atomic<int> state{kNoneTaken};
std::atomic<pid_t> heldThread{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

// The handler wakes the main loop through this pipe: writing to it is safe in a handler,
// where waking GLib's context is not.
int wakeRead = -1;
int wakeWrite = -1;
// The main context's watch of the pipe, while there is one.
guint wakeSource = 0;
std::function<void(int)>* watcher = nullptr;

sigset_t signalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : TerminationSignals::kSignals) {
        sigaddset(&set, signalNumber);
    }
    return set;
}

// Ends the process by `signalNumber` as its default action does. Safe in a handler: the
// signal, blocked while its handler runs, is raised pending and then let in.
[[noreturn]] void dieBy(int signalNumber) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    raise(signalNumber);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // Not reached: the default action of each of them ends the process.
    _exit(128 + signalNumber);
}

void arrived(int signalNumber) {
    const int savedErrno = errno;
    int before = kNoneTaken;
    if (state.compare_exchange_strong(before, signalNumber)) {
        const char byte = 1;
        // A full pipe already holds a wake-up: nothing is lost.
        [[maybe_unused]] const ssize_t written = write(wakeWrite, &byte, 1);
    } else if (before == kHeldForReplacement) {
        // Pending on the thread that execs, which blocks it: the new program takes it.
        syscall(SYS_tgkill, getpid(), heldThread.load(), signalNumber);
    } else {
        // A second signal: the end under way, held or not, is not waited for, nor its ending
        // of the processes the program started; those end here, before it, so that none
        // outlives it to print into the caller's terminal.
        ChildProcesses::killAll();
        dieBy(signalNumber);
    }
    errno = savedErrno;
}

gboolean wakeArrived(gint fd, GIOCondition, gpointer) {
    char bytes[16];
    while (read(fd, bytes, sizeof bytes) > 0) {
    }
    const int signalNumber = TerminationSignals::taken();
    if (signalNumber == kNoneTaken) {
        return G_SOURCE_CONTINUE;
    }
    wakeSource = 0;
    // Destroyed once called: the handler may watch again.
    std::unique_ptr<std::function<void(int)>> handler(std::exchange(watcher, nullptr));
    if (handler && *handler) {
        (*handler)(signalNumber);
    }
    return G_SOURCE_REMOVE;
}
} // namespace

void TerminationSignals::install() {
    if (wakeRead < 0) {
        int fds[2];
        CHECK(pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0);
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
    const sigset_t all = signalSet();
    for (int signalNumber : kSignals) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction handling {};
        handling.sa_handler = &arrived;
        // One handler at a time on a thread; interrupted calls elsewhere go on.
        handling.sa_mask = all;
        handling.sa_flags = SA_RESTART;
        sigaction(signalNumber, &handling, nullptr);
    }
    pthread_sigmask(SIG_UNBLOCK, &all, nullptr);
}

void TerminationSignals::watch(std::function<void(int)> handler) {
    DCHECK_ON_MAIN_THREAD();
    CHECK(wakeRead >= 0);
    delete std::exchange(watcher, new std::function<void(int)>(std::move(handler)));
    if (wakeSource == 0) {
        wakeSource = g_unix_fd_add(wakeRead, G_IO_IN, &wakeArrived, nullptr);
    }
}

int TerminationSignals::taken() {
    const int current = state.load();
    return current > 0 ? current : kNoneTaken;
}

bool TerminationSignals::holdForReplacement() {
    heldThread = static_cast<pid_t>(syscall(SYS_gettid));
    const sigset_t all = signalSet();
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    int before = kNoneTaken;
    return state.compare_exchange_strong(before, kHeldForReplacement);
}

void TerminationSignals::dieByTakenSignal() {
    if (const int signalNumber = taken(); signalNumber != kNoneTaken) {
        dieBy(signalNumber);
    }
}

void TerminationSignals::resetForTesting() {
    for (int signalNumber : kSignals) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == &arrived) {
            signal(signalNumber, SIG_DFL);
        }
    }
    if (wakeSource != 0) {
        g_source_remove(std::exchange(wakeSource, 0));
    }
    delete std::exchange(watcher, nullptr);
    char bytes[16];
    while (wakeRead >= 0 && read(wakeRead, bytes, sizeof bytes) > 0) {
    }
    state = kNoneTaken;
}
