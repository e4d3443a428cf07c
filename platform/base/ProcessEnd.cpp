#include "platform/base/ProcessEnd.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {
struct Steps {
    std::mutex mutex;
    std::vector<std::pair<ProcessEnd::Stage, std::function<void()>>> steps;
    bool ran = false;
};

Steps& steps() {
    // Never freed: registrations run during static initialisation, in any order.
    static auto* steps = new Steps;
    return *steps;
}
} // namespace

void ProcessEnd::add(Stage stage, std::function<void()> step) {
    std::lock_guard lock(steps().mutex);
    steps().steps.emplace_back(stage, std::move(step));
}

void ProcessEnd::run() {
    std::vector<std::pair<Stage, std::function<void()>>> toRun;
    {
        std::lock_guard lock(steps().mutex);
        if (std::exchange(steps().ran, true)) {
            return;
        }
        toRun = steps().steps;
    }
    std::stable_sort(toRun.begin(), toRun.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [stage, step] : toRun) {
        step();
    }
}
