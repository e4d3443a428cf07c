// The signals that ask the program to end: SIGTERM (a service manager), SIGINT (a
// terminal's Ctrl-C) and SIGHUP (its terminal gone). The first one taken is handed to the
// main loop, which ends the program its own way; the process then dies by that signal
// (dieByTakenSignal), so that whoever started it (a shell's loop) sees what ended it. A
// second one, whatever the main loop is doing (held by a save, or no longer turning once the
// end has begun), ends the process at once from inside the handler, its child processes
// killed first (ChildProcesses), and does nothing else that is not safe there.
//
// A program that starts again in its own process (a relaunch) holds them across the exec
// (holdForReplacement): one arriving meanwhile waits, blocked, for the new program's
// handler, and install() lets it in.
//
//     int main() {
//         TerminationSignals::install(); // before any thread starts
//         ...
//         TerminationSignals::watch([](int signal) { /* begin the end */ });
//     }
#pragma once

#include <array>
#include <csignal>
#include <functional>

class TerminationSignals {
public:
    static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

    // Handles each of kSignals that whoever started the process did not ignore (a shell's
    // background job ignores SIGINT: it stays ignored), then unblocks them all, a signal that
    // came during a relaunch included. On the main thread, before any other thread starts:
    // threads inherit the mask that is then in place.
    static void install();
    // Calls `handler` once on the main context with the number of the first signal taken,
    // when the loop next turns (at once, if one came already). Main thread.
    static void watch(std::function<void(int)> handler);
    // The first signal taken, or 0.
    static int taken();
    // Before this thread replaces the process's program (exec): blocks kSignals on it and
    // lets no handler take one from now on (one arriving on another thread is sent to this
    // one, where it waits across the exec). False when a signal was taken before: the
    // process is then to end by it, not start again.
    static bool holdForReplacement();
    // When a signal was taken, ends the process by it, as if nothing handled it: its
    // default action, unblocked and raised. Otherwise returns.
    static void dieByTakenSignal();

    // Between tests: handlers, pipe and the signal taken as before install().
    static void resetForTesting();
};
