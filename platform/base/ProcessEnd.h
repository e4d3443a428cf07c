// What the program ends before `main` returns, in order: the worker pools (so that no task
// runs while the rest goes), the media pipelines (whose streaming threads would otherwise
// still run through the libraries' clean-up at exit), the web views (whose toolkit's threads
// and GL state must be gone before its libraries' own clean-up), and last the X server they
// draw on.
// Each framework registers its step where its objects are defined; UIApplicationMain runs
// them once its run loop has stopped, on the main thread. Left to static destructors, the
// same work would race the libraries' exit handlers.
//
//     namespace {
//     const ProcessEnd::Registration kWebViewsEnd(ProcessEnd::Stage::WebViews, &endAll);
//     }
#pragma once

#include <functional>

class ProcessEnd {
public:
    enum class Stage { Pools, MediaPipelines, WebViews, Display };

    // Registers `step` at `stage`; steps of a stage run in the order they registered.
    static void add(Stage stage, std::function<void()> step);
    // Runs every registered step, stage by stage, once: later calls do nothing.
    static void run();

    struct Registration {
        Registration(Stage stage, std::function<void()> step) { add(stage, std::move(step)); }
    };
};
