// What a process and everything it started hold, as the kernel counts it in each one's
// /proc/PID/smaps_rollup: the proportional share (a page shared by n processes counts 1/n
// in each, so the sum over a tree counts each page once) and the private pages (held by
// one process alone). Children are found through every thread's children list, so the web
// and network processes WebKit starts are in the tree with the program that started them.
#pragma once

#include <sys/types.h>

#include <vector>

class ProcessTreeMemory {
public:
    struct Figures {
        double pssMB = 0;
        double privateMB = 0;
        int processes = 0;
    };

    // The tree under this process now; processes that end while it is read are left out.
    static ProcessTreeMemory now();

    // What this process and the processes started since `before` added: this process's
    // growth and the new processes whole. Processes that ran then are left out, grown or
    // not (a display server, a network process still starting up at `before`).
    Figures addedSince(const ProcessTreeMemory& before) const;

private:
    struct Process {
        pid_t pid = 0;
        double pssMB = 0;
        double privateMB = 0;
    };
    std::vector<Process> processes_; // this process first
};
