// What the program ends before `main` returns, in order: the web views (their pages and web
// processes, whose toolkit's threads and GL state must be gone before its libraries' own
// clean-up), the media pipelines (whose streaming threads would otherwise still run through
// the libraries' clean-up at exit), the URL loaders' threads (whose completions would
// otherwise let go of what they hold while the static objects are destroyed, and may still
// hand work to the pools), the worker pools (whose tasks may still be handing work to the
// views and pipelines until then), and last the X server they all draw on.
// Each framework registers its step where its objects are defined; UIApplicationMain runs
// them once its run loop has stopped, on the main thread. Left to static destructors, the
// same work would race the libraries' exit handlers.
//
// A step may have to leave a thread of ours running (a pool task that neither ended nor
// stopped within its grace). The static destructors must not then run beside it: the
// process ends at once instead, with its status, once every file write under way has
// ended and the output is flushed (endIfCannotReturn). So does a process that a signal
// asked to end (TerminationSignals), which then dies by that signal, and one that starts
// another program in its place (a relaunch).
//
//     namespace {
//     const ProcessEnd::Registration kWebViewsEnd(ProcessEnd::Stage::WebViews, &endAll);
//     }
#pragma once

#include "platform/base/StagedSteps.h"

#include <atomic>
#include <functional>
#include <mutex>

class ProcessEnd {
public:
    enum class Stage { WebViews, MediaPipelines, Loads, Pools, Display };

    // The program's end, which the registrations fill.
    static ProcessEnd& shared();
    // An empty list of one's own (tests).
    ProcessEnd() = default;

    // Registers `step` at `stage`; steps of a stage run in the order they registered.
    void add(Stage stage, std::function<void()> step);
    // Runs every registered step, stage by stage, once: later calls do nothing.
    void run();

    // Called by a step that leaves a thread of ours running.
    void noteThreadLeftRunning();
    // A program to start in this process's place once the end has run (a relaunch): the
    // end then goes as with a thread left running, and `start` is called where the process
    // would end (it execs; it returns only when it could not, and the process then ends
    // with its status).
    void replaceWith(std::function<void()> start);
    // When a step left a thread running, a signal asked the process to end, or the process
    // is to be replaced, ends the process here: once the file writes under way have ended
    // or their bound has passed (FileWriteScope: none begins after, those left are named)
    // and the C and C++ output streams are flushed, skipping the static destructors and
    // exit handlers (under the leak checker, after the leak check a normal exit runs). It
    // then dies by the signal taken, if one was (before the replacement starts, too: the
    // replacement is then not started), or starts the replacement with the signals held
    // for its handler, or exits with `status`. Otherwise returns.
    void endIfCannotReturn(int status);

    struct Registration {
        Registration(Stage stage, std::function<void()> step) {
            shared().add(stage, std::move(step));
        }
    };

private:
    StagedSteps<Stage> steps_;
    std::atomic<bool> ran_ = false;
    std::atomic<bool> threadLeftRunning_ = false;
    std::mutex replacementMutex_;
    std::function<void()> replacement_;
};
