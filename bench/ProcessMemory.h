// What the kernel says of this process's memory, and a benchmark's peak memory from it.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <string>

// A field of /proc/self/status ("VmRSS", "VmHWM" ...), in kB; -1 when it cannot be read.
inline long processStatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// Reports as `counter` the most memory one run of `run` holds at once beyond what was
// resident before it, in MB: the process's peak resident size is reset, the run made, the
// peak read back. Left out where the system cannot reset the peak. Measured in the
// benchmark's own process: memory the allocator kept from earlier work is reused, not
// counted.
inline void reportPeakMemory(benchmark::State& state, const char* counter,
                             const std::function<void()>& run) {
    const long before = processStatusKilobytes("VmRSS");
    if (before < 0 || !(std::ofstream("/proc/self/clear_refs") << "5")) {
        run();
        return;
    }
    run();
    state.counters[counter] = static_cast<double>(processStatusKilobytes("VmHWM") - before) / 1024;
}
