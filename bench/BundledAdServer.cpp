/*
 * Starts the process's one ad server from the bundled folders at the first call and hands the same
 * server, or a skip, to each benchmark.
 */
#include "BundledAdServer.h"

#include <filesystem>

const AdServerThread* bundledAdServer(benchmark::State& state) {
    static const auto started = [] {
        const std::filesystem::path folder = MP_BENCH_ADSERVER_DIR;
        return AdServerThread::start({folder / "site", folder / "inventory", {}});
    }();
    // A failed start is kept too, so every later call skips without retrying.
    if (started.hasError()) {
        state.SkipWithError(
            ("our ad server does not run: " + started.error()->localizedDescription()).c_str());
        return nullptr;
    }
    return started.value().get();
}
