// Runs part of a test in a forked child of the test program: for what ends a process (an
// uncaught exception), whose outcome the parent then reads. The child has only the
// forking thread; its own threads it may start.
#pragma once

#include <functional>
#include <string>

class ChildProcess {
public:
    struct Result {
        // As waitpid gives it.
        int status = 0;
        // What the child wrote to the descriptor it was given.
        std::string written;
    };

    // Runs `body` in the child with the writing end of a pipe; a body that returns ends
    // the child with status 0.
    static Result run(const std::function<void(int writeFd)>& body);
};
