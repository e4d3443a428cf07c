#include "ProcessTreeMemory.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* threads = opendir(tasks.c_str());
    if (!threads) {
        return children;
    }
    while (const dirent* thread = readdir(threads)) {
        if (thread->d_name[0] == '.') {
            continue;
        }
        std::ifstream list(tasks + "/" + thread->d_name + "/children");
        pid_t child = 0;
        while (list >> child) {
            children.push_back(child);
        }
    }
    closedir(threads);
    return children;
}

// Pss and Private_Clean plus Private_Dirty in kB; nothing when the process has gone.
std::optional<std::pair<long, long>> rollupOf(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    std::optional<long> pss;
    long privateKB = 0;
    while (std::getline(rollup, line)) {
        std::istringstream fields(line);
        std::string name;
        long kilobytes = 0;
        if (!(fields >> name >> kilobytes)) {
            continue;
        }
        if (name == "Pss:") {
            pss = kilobytes;
        } else if (name == "Private_Clean:" || name == "Private_Dirty:") {
            privateKB += kilobytes;
        }
    }
    if (!pss) {
        return std::nullopt;
    }
    return std::pair{*pss, privateKB};
}

} // namespace

ProcessTreeMemory ProcessTreeMemory::now() {
    ProcessTreeMemory tree;
    std::vector<pid_t> pending{getpid()};
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        const auto rollup = rollupOf(pid);
        if (!rollup) {
            continue;
        }
        tree.processes_.push_back(
            {pid, double(rollup->first) / 1024, double(rollup->second) / 1024});
        for (pid_t child : childrenOf(pid)) {
            pending.push_back(child);
        }
    }
    return tree;
}

ProcessTreeMemory::Figures ProcessTreeMemory::addedSince(const ProcessTreeMemory& before) const {
    Figures added;
    if (processes_.empty() || before.processes_.empty()) {
        return added;
    }
    added.pssMB = processes_.front().pssMB - before.processes_.front().pssMB;
    added.privateMB = processes_.front().privateMB - before.processes_.front().privateMB;
    for (const Process& process : processes_) {
        const bool ranBefore =
            std::any_of(before.processes_.begin(), before.processes_.end(),
                        [&](const Process& earlier) { return earlier.pid == process.pid; });
        if (!ranBefore) {
            added.pssMB += process.pssMB;
            added.privateMB += process.privateMB;
            ++added.processes;
        }
    }
    return added;
}
