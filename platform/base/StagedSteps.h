// Steps registered from anywhere, each at a stage, and run stage by stage, the earliest
// first, and within a stage in the order they registered: the form the program's end
// (ProcessEnd) and the ways back to a fresh process (ProcessResets) take.
#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

template <typename Stage> class StagedSteps {
public:
    // From any thread.
    void add(Stage stage, std::function<void()> step) {
        std::lock_guard lock(mutex_);
        steps_.emplace_back(stage, std::move(step));
    }

    // A copy, run outside the lock: a step may make an object that registers its own, which
    // runs from the next time on.
    void runAll() {
        std::vector<std::pair<Stage, std::function<void()>>> steps;
        {
            std::lock_guard lock(mutex_);
            steps = steps_;
        }
        std::stable_sort(steps.begin(), steps.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [stage, step] : steps) {
            step();
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<Stage, std::function<void()>>> steps_;
};
