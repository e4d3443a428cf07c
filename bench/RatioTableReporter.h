// The console's report, and at the end a table of every side-by-side pair: each benchmark
// that reports a "vs..." counter (our time over its anchor's, both timed in one loop), its
// ratio and our time, so that one run of the program reads as the list of its gaps. With
// repetitions the console shows each benchmark's median and the table the median ratio
// and its range (least to greatest) over the repetitions.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioTableReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioTableReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Pair {
        std::vector<double> ratios;
        std::vector<double> oursTimes;
        std::string unit;
    };
    // By benchmark name and counter, in the order first reported.
    std::vector<std::string> order_;
    std::map<std::string, Pair> pairs_;
};
