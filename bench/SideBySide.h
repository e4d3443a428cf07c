// Our work and the anchor library's, timed in the same loop: the benchmark counts ours;
// the anchor runs beside it with the timer paused. The result is our time over its time,
// the ratio a benchmark reports as its "vs..." counter. Where each run needs untimed work of
// its own first (a fresh object to show, the last one taken down), `prepareOurs` and
// `prepareAnchor` do it with the timer paused. Before the timed loop both sides run once
// untimed: one-off set-up (a library's first use, a cache's or a thread pool's start) is in
// no row's time.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <type_traits>

struct Unprepared {
    void operator()() const {}
};

template <class Ours, class Anchor, class PrepareOurs = Unprepared,
          class PrepareAnchor = Unprepared>
double timeSideBySide(benchmark::State& state, Ours ours, Anchor anchor,
                      PrepareOurs prepareOurs = {}, PrepareAnchor prepareAnchor = {}) {
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, anchorTime{};
    prepareOurs();
    ours();
    prepareAnchor();
    anchor();
    for (auto _ : state) {
        // Pausing costs the timer too; a side without preparation pays nothing for it.
        if constexpr (!std::is_same_v<PrepareOurs, Unprepared>) {
            state.PauseTiming();
            prepareOurs();
            state.ResumeTiming();
        }
        auto start = Clock::now();
        ours();
        oursTime += Clock::now() - start;
        state.PauseTiming();
        prepareAnchor();
        start = Clock::now();
        anchor();
        anchorTime += Clock::now() - start;
        state.ResumeTiming();
    }
    return double(oursTime.count()) / double(anchorTime.count());
}
