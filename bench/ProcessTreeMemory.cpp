/*
 * Measures this process and its descendants through /proc. treeOf walks every thread's children
 * lists depth-first from getpid(). now reads each process's resident page frames, counts how many
 * tree processes map each frame, and credits a process 1/n page for a frame shared by n, plus a
 * whole private page when n is 1. If frame numbers read as hidden, it uses each process's
 * smaps_rollup figures instead. addedSince and total sum the stored per-process figures.
 */
#include "ProcessTreeMemory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>

namespace {

std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
    // Each thread has its own children file listing what it started, so a child made by a non-main
    // thread shows up only there.
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* threads = opendir(tasks.c_str());
    if (!threads) {
        return children;
    }
    while (const dirent* thread = readdir(threads)) {
        // Skips "." and "..".
        if (thread->d_name[0] == '.') {
            continue;
        }
        std::ifstream list(tasks + "/" + thread->d_name + "/children");
        pid_t child = 0;
        // Reads space-separated pids until the stream fails; a missing file yields none.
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
        // Lines such as "Pss: 1234 kB" parse; lines whose second word is not a number are skipped.
        if (!(fields >> name >> kilobytes)) {
            continue;
        }
        if (name == "Pss:") {
            pss = kilobytes;
        } else if (name == "Private_Clean:" || name == "Private_Dirty:") {
            privateKB += kilobytes;
        }
    }
    // No Pss line means the file could not be read, taken as the process having ended.
    if (!pss) {
        return std::nullopt;
    }
    return std::pair{*pss, privateKB};
}

// The page frames the process's resident pages lie in, each once, sorted; nothing when the
// process has gone. `hidden` is set when the kernel shows no frame numbers (it reads them as
// 0 to a process without CAP_SYS_ADMIN). Only mappings with resident pages are read: the
// engine's heaps reserve tens of gigabytes they never touch.
std::optional<std::vector<uint64_t>> framesOf(pid_t pid, bool& hidden) {
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream smaps(folder + "/smaps");
    std::vector<std::pair<uint64_t, uint64_t>> resident;
    std::pair<uint64_t, uint64_t> mapping;
    std::string line;
    while (std::getline(smaps, line)) {
        unsigned long long start = 0;
        unsigned long long end = 0;
        long kilobytes = 0;
        // A mapping header "start-end ..." sets the current range; a later Rss line above 0 kB
        // marks that range as resident.
        if (std::sscanf(line.c_str(), "%llx-%llx ", &start, &end) == 2) {
            mapping = {start, end};
        } else if (std::sscanf(line.c_str(), "Rss: %ld kB", &kilobytes) == 1 && kilobytes > 0) {
            resident.push_back(mapping);
        }
    }
    const int pagemap = open((folder + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
    // No pagemap or no resident mapping is treated like a process that has gone.
    if (pagemap < 0 || resident.empty()) {
        if (pagemap >= 0) {
            close(pagemap);
        }
        return std::nullopt;
    }
    // In a pagemap entry, bit 63 marks a present page and bits 0-54 hold its frame number.
    constexpr uint64_t kPresent = uint64_t(1) << 63;
    constexpr uint64_t kFrameBits = (uint64_t(1) << 55) - 1;
    const auto pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    std::vector<uint64_t> frames;
    std::array<uint64_t, 4096> entries;
    for (const auto& [start, end] : resident) {
        // Up to 4096 eight-byte entries per pread, at page index times 8; e.g. a 64 MB mapping of
        // 4 KiB pages is 16384 pages, read in four calls.
        for (uint64_t page = start / pageSize; page < end / pageSize && !hidden;) {
            const size_t wanted = std::min<uint64_t>(entries.size(), end / pageSize - page);
            const ssize_t got = pread(pagemap, entries.data(), wanted * sizeof(uint64_t),
                                      static_cast<off_t>(page * sizeof(uint64_t)));
            if (got <= 0) {
                break;
            }
            const size_t read = static_cast<size_t>(got) / sizeof(uint64_t);
            for (size_t i = 0; i < read; ++i) {
                if (entries[i] & kPresent) {
                    // A present page with frame 0 means frames are hidden; that flag stops all
                    // further reading.
                    hidden = hidden || (entries[i] & kFrameBits) == 0;
                    frames.push_back(entries[i] & kFrameBits);
                }
            }
            page += read;
        }
    }
    close(pagemap);
    // Sorted and made unique, so a frame mapped twice in one process counts once for it.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

std::vector<pid_t> treeOf(pid_t root) {
    std::vector<pid_t> tree;
    // Depth-first with a stack; the root is pushed first, so it is first in the result.
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        tree.push_back(pid);
        for (pid_t child : childrenOf(pid)) {
            pending.push_back(child);
        }
    }
    return tree;
}

} // namespace

ProcessTreeMemory ProcessTreeMemory::now() {
    const std::vector<pid_t> pids = treeOf(getpid());
    // A page the tree shares with processes outside it (another program's web processes
    // on the machine, mapping the same libraries) counts as the tree's own: the kernel's
    // figures would let whatever else runs at the moment decide how much of a library is
    // private, which moved one side's figures by 20 MB from one run to the next.
    std::vector<std::pair<pid_t, std::vector<uint64_t>>> framed;
    // Frame to the number of tree processes mapping it; each list is already unique, so this
    // counts processes, not mappings.
    std::unordered_map<uint64_t, int> mappers;
    bool hidden = false;
    for (pid_t pid : pids) {
        auto frames = framesOf(pid, hidden);
        // Once frames are hidden, sharing cannot be counted, so reading stops and every process
        // falls back to the rollup below.
        if (hidden) {
            break;
        }
        if (!frames) {
            // A process that ended while being read is left out.
            continue;
        }
        for (uint64_t frame : *frames) {
            ++mappers[frame];
        }
        framed.emplace_back(pid, std::move(*frames));
    }
    ProcessTreeMemory tree;
    if (hidden) {
        // Fallback in kB turned to MB, e.g. 51200 kB of Pss gives 50 MB; here sharers outside the
        // tree lower the figures.
        for (pid_t pid : pids) {
            if (const auto rollup = rollupOf(pid)) {
                tree.processes_.push_back(
                    {pid, double(rollup->first) / 1024, double(rollup->second) / 1024});
            }
        }
        return tree;
    }
    const double pageMB = double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
    for (const auto& [pid, frames] : framed) {
        Process process{pid, 0, 0};
        for (uint64_t frame : frames) {
            // E.g. with 4 KiB pages, a frame mapped by two tree processes adds about 0.00195 MB to
            // each one's Pss and nothing to private.
            const int sharers = mappers[frame];
            process.pssMB += pageMB / sharers;
            process.privateMB += sharers == 1 ? pageMB : 0;
        }
        tree.processes_.push_back(process);
    }
    return tree;
}

ProcessTreeMemory::Figures ProcessTreeMemory::addedSince(const ProcessTreeMemory& before) const {
    Figures added;
    // Zero figures when either snapshot is empty; otherwise front() is taken as this process in
    // both.
    if (processes_.empty() || before.processes_.empty()) {
        return added;
    }
    // The root's growth, which can be negative; the root is in `before` too, so the loop below
    // does not add it again.
    added.pssMB = processes_.front().pssMB - before.processes_.front().pssMB;
    added.privateMB = processes_.front().privateMB - before.processes_.front().privateMB;
    for (const Process& process : processes_) {
        const bool ranBefore =
            std::any_of(before.processes_.begin(), before.processes_.end(),
                        [&](const Process& earlier) { return earlier.pid == process.pid; });
        if (!ranBefore) {
            added.pssMB += process.pssMB;
            added.privateMB += process.privateMB;
            // Counts only the new processes, never the root.
            ++added.processes;
        }
    }
    return added;
}

// Sums every stored process, root included, with none compared against an earlier snapshot.
ProcessTreeMemory::Figures ProcessTreeMemory::total() const {
    Figures total;
    for (const Process& process : processes_) {
        total.pssMB += process.pssMB;
        total.privateMB += process.privateMB;
        ++total.processes;
    }
    return total;
}
