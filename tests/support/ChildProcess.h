// Runs part of a test in a child process: for what ends a process (an uncaught exception),
// whose outcome the parent then reads. The child is a fresh start of the test program, never
// a copy of the running one: a forked copy of a threaded process holds every lock another
// thread held at the fork (the allocator's, a queue's) and may wait on it for ever, so the
// forked child only starts the program again (exec), which is safe after such a fork. The
// test program's main (TestMain) runs the body registered under the child's name instead of
// the tests; the body gets the parent's arguments and the writing end of a pipe.
//
// The parent waits a bounded time: a child that has not ended by then is killed and the
// test fails, saying so.
#pragma once

#include <chrono>
#include <string>
#include <vector>

class ChildProcess {
public:
    struct Result {
        // As waitpid gives it.
        int status = 0;
        // What the child wrote to the descriptor it was given.
        std::string written;
        // False when the child had to be killed after the time-out (or never started).
        bool ended = false;
    };

    // A body that returns ends the child with status 0.
    using Body = void (*)(const std::vector<std::string>& arguments, int writeFd);
    // Made at namespace scope in a test's file: a child of that name runs `body`.
    class Registration {
    public:
        Registration(const char* name, Body body);
    };

    // Starts the test program as the child `name` with `arguments` and waits at most
    // `timeout` for it to end. The child's environment is this process's without the
    // variables named in `leftOut` (those this process's own work wrote, say, which the
    // child must write itself).
    static Result run(const std::string& name, const std::vector<std::string>& arguments = {},
                      std::chrono::seconds timeout = std::chrono::seconds(60),
                      const std::vector<std::string>& leftOut = {});

    // For the test program's main, before its tests: when the program was started as a
    // child, runs the child's body and ends the process; else returns.
    static void runIfChild(int argc, char** argv);
};
