// The ad engine's surroundings for a benchmark, for the process: our ad server in-process
// on loopback, a display for the engine's web views, the application active, and the
// engine pointed at the server (its core page keeps the server it was loaded from, so
// every run of a benchmark talks to that one).
#pragma once

#include "PlainWebKitView.h"
#include "adserver/AdServerThread.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

class AdEngineOnServer {
public:
    explicit AdEngineOnServer(benchmark::State& state);

    const AdServerThread& server() const { return *server_; }
    // Why the engine cannot run; empty when it can.
    const std::string& failure() const { return failure_; }

private:
    std::unique_ptr<AdServerThread> server_;
    PlainWebKitView display_; // the engine's web views need the same display
    std::string failure_;
};
