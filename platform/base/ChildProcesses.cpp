#include "platform/base/ChildProcesses.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// No allocation anywhere below: fixed buffers on the stack and plain system calls.
constexpr int kMostChildren = 256;

// An entry of a folder as getdents64 gives it.
struct FolderEntry {
    uint64_t inode;
    int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Appends `text` to `into` at `at`; false when it does not fit with its terminating zero.
bool append(char* into, size_t size, size_t& at, const char* text) {
    for (; *text; ++text) {
        if (at + 1 >= size) {
            return false;
        }
        into[at++] = *text;
    }
    into[at] = '\0';
    return true;
}

bool isNumber(const char* text) {
    if (*text == '\0') {
        return false;
    }
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

// Kills each child listed in the thread's children file (pids separated by spaces) and adds
// it to `killed`.
void killChildrenOf(const char* thread, pid_t* killed, int& count) {
    char path[64];
    size_t at = 0;
    if (!append(path, sizeof path, at, "/proc/self/task/") ||
        !append(path, sizeof path, at, thread) || !append(path, sizeof path, at, "/children")) {
        return;
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    char list[4096];
    pid_t pid = 0;
    for (ssize_t length; (length = read(fd, list, sizeof list)) > 0;) {
        for (ssize_t i = 0; i < length; ++i) {
            if (list[i] >= '0' && list[i] <= '9') {
                pid = pid * 10 + (list[i] - '0');
                continue;
            }
            if (pid > 0) {
                kill(pid, SIGKILL);
                if (count < kMostChildren) {
                    killed[count++] = pid;
                }
            }
            pid = 0;
        }
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        if (count < kMostChildren) {
            killed[count++] = pid;
        }
    }
    close(fd);
}
} // namespace

void ChildProcesses::killAll() {
    const int savedErrno = errno;
    pid_t killed[kMostChildren];
    int count = 0;
    const int tasks = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks >= 0) {
        alignas(FolderEntry) char entries[4096];
        for (long length; (length = syscall(SYS_getdents64, tasks, entries, sizeof entries)) > 0;) {
            for (long at = 0; at < length;) {
                const auto* entry = reinterpret_cast<const FolderEntry*>(entries + at);
                if (isNumber(entry->name)) {
                    killChildrenOf(entry->name, killed, count);
                }
                at += entry->length;
            }
        }
        close(tasks);
    }
    // Killed processes are gone within milliseconds; one reaped by another thread meanwhile
    // (the toolkit's watch of its children) is no longer ours to wait for.
    constexpr int kPollMilliseconds = 2;
    const timespec poll{0, kPollMilliseconds * 1000 * 1000};
    for (int waited = 0; count > 0 && waited < kWaitLimitMilliseconds;
         waited += kPollMilliseconds) {
        for (int i = 0; i < count;) {
            const pid_t reaped = waitpid(killed[i], nullptr, WNOHANG);
            if (reaped == killed[i] || (reaped < 0 && errno != EINTR)) {
                killed[i] = killed[--count];
            } else {
                ++i;
            }
        }
        if (count > 0) {
            nanosleep(&poll, nullptr);
        }
    }
    errno = savedErrno;
}
