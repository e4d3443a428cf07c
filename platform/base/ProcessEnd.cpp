#include "platform/base/ProcessEnd.h"

#include "platform/base/FileWriteScope.h"
#include "platform/base/SanitizerBuild.h"
#include "platform/base/TerminationSignals.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

#if defined(MP_ADDRESS_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

ProcessEnd& ProcessEnd::shared() {
    // Never freed: registrations run during static initialisation, in any order.
    static auto* end = new ProcessEnd;
    return *end;
}

void ProcessEnd::add(Stage stage, std::function<void()> step) {
    steps_.add(stage, std::move(step));
}

void ProcessEnd::run() {
    if (ran_.exchange(true)) {
        return;
    }
    steps_.runAll();
}

void ProcessEnd::noteThreadLeftRunning() {
    threadLeftRunning_ = true;
}

void ProcessEnd::replaceWith(std::function<void()> start) {
    std::lock_guard lock(replacementMutex_);
    replacement_ = std::move(start);
}

void ProcessEnd::endIfCannotReturn(int status) {
    std::function<void()> replacement;
    {
        std::lock_guard lock(replacementMutex_);
        replacement = replacement_;
    }
    if (!threadLeftRunning_ && !replacement && TerminationSignals::taken() == 0) {
        return;
    }
    FileWriteScope::closeAndWait();
    // What the program printed is what its callers read (a scenario's lines).
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
#if defined(MP_ADDRESS_CHECKED)
    // The check a normal exit runs from its exit handlers, which _exit skips. What the
    // static objects hold is still theirs, and what the left thread holds is on its stack:
    // neither counts as a leak.
    __lsan_do_leak_check();
#endif
    // A signal taken by now ends the process rather than see the program start again; one
    // arriving from here waits, blocked, for the new program's handler.
    if (replacement && TerminationSignals::holdForReplacement()) {
        replacement();
    }
    TerminationSignals::dieByTakenSignal();
    // The thread checker ends its own way (its reports, its exit code) inside _exit.
    ::_exit(status);
}
