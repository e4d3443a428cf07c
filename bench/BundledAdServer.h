// Our ad server on the bundled site and inventory, serving in this process on a free
// loopback port, for the benchmarks of the core page and of ad fetching.
#pragma once

#include "adserver/AdServerThread.h"

#include <benchmark/benchmark.h>

// The one server of the process, started at the first call and serving until the process
// ends: the engine's core page is the process's too, and once loaded it builds its ad URLs
// from the server it came from, whichever benchmark loaded it. Null, with the benchmark
// skipped saying why, when it cannot run.
const AdServerThread* bundledAdServer(benchmark::State& state);
