// What a process and everything it started hold: the proportional share (a page shared by n
// processes of the tree counts 1/n in each, so the sum over the tree counts each page once)
// and the private pages (held by one process of the tree alone). Pages are told apart by
// their frames in /proc/PID/pagemap, so what other programs on the machine map at the moment
// changes nothing; where the kernel hides frames from this process, the figures are its own
// from /proc/PID/smaps_rollup, which count sharers outside the tree too. Children are found
// through every thread's children list, so the web and network processes WebKit starts are in
// the tree with the program that started them.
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
    // The whole tree's figures: what a process still setting itself up changes.
    Figures total() const;

private:
    struct Process {
        pid_t pid = 0;
        double pssMB = 0;
        double privateMB = 0;
    };
    std::vector<Process> processes_; // this process first
};
