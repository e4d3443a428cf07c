#include "platform/base/ProcessResets.h"

#include <algorithm>

ProcessResets& ProcessResets::shared() {
    static ProcessResets resets;
    return resets;
}

void ProcessResets::add(Stage stage, std::function<void()> reset) {
    std::lock_guard lock(mutex_);
    resets_.emplace_back(stage, std::move(reset));
}

void ProcessResets::runAll() {
    // A copy, run outside the lock: a reset may make an object that registers its own.
    std::vector<std::pair<Stage, std::function<void()>>> resets;
    {
        std::lock_guard lock(mutex_);
        resets = resets_;
    }
    std::stable_sort(resets.begin(), resets.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [stage, reset] : resets) {
        reset();
    }
}
