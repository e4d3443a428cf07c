// The ad engine's surroundings for a benchmark, for the process: the process's ad server
// (bundledAdServer), the engine set up (every ad layer registered), a display for the engine's web
// views, the application active, and the engine pointed at the server (its core page keeps the
// server it was loaded from, so every run of a benchmark talks to that one).
#pragma once

#include "PlainWebKitView.h"
#include "adserver/AdServerThread.h"

#include <benchmark/benchmark.h>

#include <string>

class AdEngineOnServer {
public:
    explicit AdEngineOnServer(benchmark::State& state);

    const AdServerThread& server() const { return *server_; }
    // Why the engine cannot run; empty when it can.
    const std::string& failure() const { return failure_; }

private:
    const AdServerThread* server_;
    PlainWebKitView display_; // the engine's web views need the same display
    std::string failure_;
};
