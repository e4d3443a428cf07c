/*
 * Passes the base console reporter a trimmed list of runs and meanwhile collects, for each
 * benchmark and each counter starting with "vs", every repetition's ratio and adjusted real time.
 * Finalize lets the console finish, then prints one row per such pair: the median ratio, its
 * least-to-greatest range, and the median of our time.
 */
#include "bench/RatioTableReporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace {
// Takes the values by copy, so sorting leaves the caller's vector alone. Examples: {3,1,2} gives
// 2; {4,1,3,2} gives (2+3)/2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
} // namespace

void RatioTableReporter::ReportRuns(const std::vector<Run>& runs) {
    // A repeated benchmark reads as its median on the console; the table below keeps every
    // repetition for the ratio's range.
    std::vector<Run> shown;
    for (const Run& run : runs) {
        // With three repetitions, the three iteration runs and the mean and deviation rows are
        // left out, and only the median row is shown.
        if (run.repetitions <= 1 || run.error_occurred ||
            (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
            shown.push_back(run);
        }
    }
    ConsoleReporter::ReportRuns(shown);
    for (const Run& run : runs) {
        // Aggregates (mean, median, deviation) are made from the repetitions kept here.
        if (run.run_type != Run::RT_Iteration || run.error_occurred) {
            continue;
        }
        for (const auto& [name, counter] : run.counters) {
            // A prefix test: it matches only counter names that begin with "vs".
            if (name.rfind("vs", 0) != 0) {
                continue;
            }
            const std::string key = run.benchmark_name() + "  " + name;
            // Only a key seen for the first time joins order_, so the rows follow the order of
            // first report while the map sorts the keys.
            auto [it, added] = pairs_.try_emplace(key);
            if (added) {
                order_.push_back(key);
            }
            it->second.ratios.push_back(counter.value);
            it->second.oursTimes.push_back(run.GetAdjustedRealTime());
            it->second.unit = benchmark::GetTimeUnitString(run.time_unit);
        }
    }
}

void RatioTableReporter::Finalize() {
    ConsoleReporter::Finalize();
    if (order_.empty()) {
        return;
    }
    // Starts at 4, the length of the "pair" heading.
    size_t width = 4;
    for (const auto& key : order_) {
        width = std::max(width, key.size());
    }
    std::ostream& out = GetOutputStream();
    char line[512];
    out << "\nOur time over the anchor's, side by side in one loop:\n";
    std::snprintf(line, sizeof line, "%-*s %8s %17s %12s\n", static_cast<int>(width), "pair",
                  "ratio", "range", "ours");
    out << line;
    for (const auto& key : order_) {
        const Pair& pair = pairs_.at(key);
        // Never empty here, because each entry gets a value when it is created.
        const auto [low, high] = std::minmax_element(pair.ratios.begin(), pair.ratios.end());
        std::snprintf(line, sizeof line, "%-*s %8.2f %8.2f-%-8.2f %9.2f %s\n",
                      static_cast<int>(width), key.c_str(), median(pair.ratios), *low, *high,
                      median(pair.oursTimes), pair.unit.c_str());
        out << line;
    }
    out.flush();
}
