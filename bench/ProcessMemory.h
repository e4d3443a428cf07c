// What the kernel says of this process's memory.
#pragma once

#include <fstream>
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
