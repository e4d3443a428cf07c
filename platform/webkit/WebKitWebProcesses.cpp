#include "platform/webkit/WebKitWebProcesses.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// How the kernel names WebKit's web processes and its network process (their commands,
// cut to 15 bytes).
constexpr std::string_view kWebProcessCommand = "WebKitWebProces";
constexpr std::string_view kNetworkProcessCommand = "WebKitNetworkPr";

// The whole of a file under /proc into `text` (cleared first); false when it cannot be
// opened. Read by plain calls into a reused buffer: a scan reads one file for each thread
// of this process, on the main thread, as each load starts.
bool readInto(const char* path, std::string& text) {
    text.clear();
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    char chunk[1024];
    for (;;) {
        const ssize_t got = read(file, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        text.append(chunk, static_cast<size_t>(got));
    }
    close(file);
    return true;
}

// The next blank-separated field of `text` from `at`, which it moves past it.
std::string_view nextField(std::string_view text, size_t& at) {
    const size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) {
        at = text.size();
        return {};
    }
    const size_t end = std::min(text.find_first_of(" \n", start), text.size());
    at = end;
    return text.substr(start, end - start);
}

template <class Number> std::optional<Number> numberIn(std::string_view field) {
    Number number{};
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
    if (error != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return number;
}

// Which commands a scan takes.
using Accepts = std::function<bool(std::string_view command)>;

bool isWebProcess(std::string_view command) {
    return command == kWebProcessCommand;
}

bool isWebOrNetworkProcess(std::string_view command) {
    return command == kWebProcessCommand || command == kNetworkProcessCommand;
}

// The child `pid` as a running process of ours whose command `accepts` takes, read from its
// stat line: "PID (COMMAND) STATE PPID ..." with the start time its 22nd field (the command
// may hold blanks and brackets, so the fields are counted from its closing bracket).
std::optional<WebKitWebProcesses::Process> runningChild(pid_t pid, std::string& buffer,
                                                        const Accepts& accepts) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    if (!readInto(path.c_str(), buffer)) {
        return std::nullopt;
    }
    const std::string_view stat = buffer;
    const size_t open = stat.find('(');
    const size_t close = stat.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    const std::string_view command = stat.substr(open + 1, close - open - 1);
    if (!accepts(command)) {
        return std::nullopt;
    }
    size_t at = close + 1;
    const std::string_view state = nextField(stat, at);
    const auto parent = numberIn<pid_t>(nextField(stat, at));
    // Fields 5 to 21 lie between the parent and the start time.
    for (int field = 5; field <= 21; ++field) {
        nextField(stat, at);
    }
    const auto startTime = numberIn<unsigned long long>(nextField(stat, at));
    if (!startTime || !parent || *parent != getpid() || state == "Z" || state == "X") {
        return std::nullopt;
    }
    return WebKitWebProcesses::Process{pid, *startTime,
                                       command == kNetworkProcessCommand
                                           ? WebKitWebProcesses::Kind::Network
                                           : WebKitWebProcesses::Kind::Web};
}

// The running children whose command `accepts` takes: each thread lists the children it
// started.
std::vector<WebKitWebProcesses::Process> runningChildren(const Accepts& accepts) {
    std::vector<WebKitWebProcesses::Process> processes;
    const std::string tasks = "/proc/" + std::to_string(getpid()) + "/task/";
    DIR* threads = opendir(tasks.c_str());
    if (!threads) {
        return processes;
    }
    std::string path;
    std::string children;
    std::string stat;
    while (const dirent* thread = readdir(threads)) {
        if (thread->d_name[0] == '.') {
            continue;
        }
        path.assign(tasks).append(thread->d_name).append("/children");
        if (!readInto(path.c_str(), children)) {
            continue;
        }
        size_t at = 0;
        for (auto field = nextField(children, at); !field.empty();
             field = nextField(children, at)) {
            const auto pid = numberIn<pid_t>(field);
            if (!pid) {
                continue;
            }
            if (auto process = runningChild(*pid, stat, accepts)) {
                processes.push_back(*process);
            }
        }
    }
    closedir(threads);
    return processes;
}

} // namespace

std::vector<WebKitWebProcesses::Process> WebKitWebProcesses::running() {
    return runningChildren(&isWebProcess);
}

std::vector<WebKitWebProcesses::Process> WebKitWebProcesses::runningWithNetworkProcess() {
    return runningChildren(&isWebOrNetworkProcess);
}

std::optional<WebKitWebProcesses::Process> WebKitWebProcesses::runningWebProcess(pid_t pid) {
    std::string stat;
    return runningChild(pid, stat, &isWebProcess);
}

bool WebKitWebProcesses::isRunning(const Process& process) {
    const auto now = runningWebProcess(process.pid);
    return now && *now == process;
}

std::vector<WebKitWebProcesses::Process>
WebKitWebProcesses::startedBetween(const std::vector<Process>& before,
                                   const std::vector<Process>& after) {
    std::vector<Process> started;
    std::copy_if(after.begin(), after.end(), std::back_inserter(started),
                 [&before](const Process& process) {
                     return std::find(before.begin(), before.end(), process) == before.end();
                 });
    return started;
}

void WebKitWebProcesses::endAll() {
    // The network process too, which would otherwise end only when it finds this process
    // gone; and a child that still bears the name of one of this process's threads, one
    // forked and not yet the program it execs (a web process starting, which would find
    // the display gone).
    std::vector<std::string> threadNames;
    std::string name;
    for (const auto& thread : std::filesystem::directory_iterator("/proc/self/task")) {
        if (readInto((thread.path() / "comm").c_str(), name) && !name.empty()) {
            threadNames.push_back(name.substr(0, name.size() - 1)); // without its line break
        }
    }
    std::vector<Process> left = runningChildren([&threadNames](std::string_view command) {
        return isWebOrNetworkProcess(command) ||
               std::find(threadNames.begin(), threadNames.end(), command) != threadNames.end();
    });
    for (const auto& process : left) {
        kill(process.pid, SIGKILL);
    }
    // Killed processes are gone within milliseconds.
    constexpr int kPollMilliseconds = 5;
    std::string stat;
    const Accepts whatever = [](std::string_view) { return true; };
    for (int waited = 0; waited < kEndTimeLimitMilliseconds; waited += kPollMilliseconds) {
        std::erase_if(left, [&](const Process& process) {
            const auto now = runningChild(process.pid, stat, whatever);
            return !now || !(*now == process);
        });
        if (left.empty()) {
            return;
        }
        usleep(kPollMilliseconds * 1000);
    }
}
