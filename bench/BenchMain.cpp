// The benchmark program: the app's bundle found first (the text of every benchmark draws
// with its fonts, whichever runs first), then the benchmarks, then the ratio table.
#include "bench/RatioTableReporter.h"
#include "platform/base/NSRunLoop.h"
#include "platform/base/ProcessEnvironment.h"
#include "platform/foundation/NSBundle.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

int main(int argc, char** argv) {
    // The main run loop is made before any benchmark starts a thread: the thread that makes
    // it is the main one, and a worker posting to it first would otherwise take that place.
    NSRunLoop::mainRunLoop();
    NSBundle::setMainBundlePath(MP_BENCH_BUNDLE_DIR);
    // The variables the frameworks' starts would write while threads run, written now.
    ProcessEnvironment::prepare();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Colours only on a terminal: a report kept in a file reads plain.
    RatioTableReporter reporter(::isatty(STDOUT_FILENO) ? RatioTableReporter::OO_Defaults
                                                        : RatioTableReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
