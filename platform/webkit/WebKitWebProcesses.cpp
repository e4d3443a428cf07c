#include "platform/webkit/WebKitWebProcesses.h"

#include <glib.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// How the kernel names WebKit's web processes (their command, cut to 15 bytes).
constexpr const char* kWebProcessCommand = "WebKitWebProces";

std::optional<std::string> contentsOf(const std::string& path) {
    gchar* contents = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, nullptr, nullptr)) {
        return std::nullopt;
    }
    std::string text = contents;
    g_free(contents);
    return text;
}

// The child `pid` as a running web process of ours, read from its stat line: "PID (COMMAND)
// STATE PPID ..." with the start time its 22nd field (the command may hold blanks and
// brackets, so the fields are counted from its closing bracket).
std::optional<WebKitWebProcesses::Process> runningWebProcess(pid_t pid) {
    const auto stat = contentsOf("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) {
        return std::nullopt;
    }
    const size_t open = stat->find('(');
    const size_t close = stat->rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open ||
        stat->substr(open + 1, close - open - 1) != kWebProcessCommand) {
        return std::nullopt;
    }
    std::istringstream fields(stat->substr(close + 1));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    // Fields 5 to 21 lie between the parent and the start time.
    std::string skipped;
    for (int field = 5; field <= 21; ++field) {
        fields >> skipped;
    }
    unsigned long long startTime = 0;
    if (!(fields >> startTime) || parent != getpid() || state == "Z" || state == "X") {
        return std::nullopt;
    }
    return WebKitWebProcesses::Process{pid, startTime};
}

} // namespace

std::vector<WebKitWebProcesses::Process> WebKitWebProcesses::running() {
    // Each thread lists the children it started.
    std::vector<Process> processes;
    const std::string tasks = "/proc/" + std::to_string(getpid()) + "/task";
    GDir* threads = g_dir_open(tasks.c_str(), 0, nullptr);
    if (!threads) {
        return processes;
    }
    while (const char* thread = g_dir_read_name(threads)) {
        const auto children = contentsOf(tasks + "/" + thread + "/children");
        std::istringstream pids(children.value_or(""));
        pid_t pid = 0;
        while (pids >> pid) {
            if (auto process = runningWebProcess(pid)) {
                processes.push_back(*process);
            }
        }
    }
    g_dir_close(threads);
    return processes;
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
