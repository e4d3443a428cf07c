// The processes this one started, as the kernel lists its threads' children: ended all at
// once where nothing else may run, inside a signal handler (an end that cannot wait for
// their owners to end them). A child left running would outlive the program and print into
// its caller's terminal after it has gone (a web process finding its display gone).
#pragma once

class ChildProcesses {
public:
    // Kills every child (SIGKILL) and waits, at most kWaitLimitMilliseconds, until each has
    // ended, reaping it. Only calls that are safe in a signal handler.
    static void killAll();
    static constexpr int kWaitLimitMilliseconds = 2000;
};
