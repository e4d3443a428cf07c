#include "platform/foundation/NSException.h"

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dlfcn.h>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Throw sites, outside any namespace so that the program exports their names.
void nsExceptionTestRaise();
void nsExceptionTestThrowRuntimeError();
void nsExceptionTestThrowInt();

[[gnu::noinline]] void nsExceptionTestRaise() {
    NSException("NSRangeException", "index 3 beyond bounds").raise();
}

[[gnu::noinline]] void nsExceptionTestThrowRuntimeError() {
    throw std::runtime_error("no such file");
}

[[gnu::noinline]] void nsExceptionTestThrowInt() {
    throw 42;
}

namespace {

// The writing end of the pipe the crashing child reports on.
int reportPipe = -1;

void report(const std::string& text) {
    if (write(reportPipe, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        _exit(3);
    }
}

// Name, reason and the symbol of the innermost frame (a return address is looked up one
// byte back: after a call that does not return it may begin the next function).
void reportingHandler(const NSException& exception) {
    Dl_info info{};
    const bool named =
        !exception.callStackReturnAddresses().empty() &&
        dladdr(static_cast<char*>(exception.callStackReturnAddresses().front()) - 1, &info) != 0 &&
        info.dli_sname;
    report(exception.name() + "|" + exception.reason() + "|" + (named ? info.dli_sname : "-") +
           "|");
}

// Stands for the terminate handler the runtime had before ours: it still ends the process.
[[noreturn]] void terminateHandlerBeforeOurs() {
    report("terminate");
    std::abort();
}

// The crashing child, a fresh start of this program (ChildProcess): the whole handler chain
// is set up there alone, then it throws at the named site with no catch anywhere above it,
// so the runtime ends the process with the throw site still on the stack. (A noexcept frame
// in between would not do: clang unwinds to such a frame before it terminates.)
const ChildProcess::Registration
    kCrashingChild("NSExceptionTest.crash",
                   [](const std::vector<std::string>& arguments, int writeFd) {
                       const std::map<std::string, void (*)()> sites{
                           {"raise", &nsExceptionTestRaise},
                           {"runtime-error", &nsExceptionTestThrowRuntimeError},
                           {"int", &nsExceptionTestThrowInt},
                       };
                       if (arguments.size() != 1 || sites.count(arguments[0]) == 0) {
                           _exit(5);
                       }
                       reportPipe = writeFd;
                       std::set_terminate(&terminateHandlerBeforeOurs);
                       NSSetUncaughtExceptionHandler(&reportingHandler);
                       if (NSGetUncaughtExceptionHandler() != &reportingHandler) {
                           _exit(4);
                       }
                       sites.at(arguments[0])();
                   });

// An exception no catch takes reaches the handler, with the stack from its throw site,
// and the process then ends through the terminate handler that was there before.
TEST(NSExceptionTest, AnUncaughtExceptionReachesTheHandlerThenEndsTheProcess) {
    struct Case {
        const char* site;
        std::string name;
        std::string reason;
        const char* thrower;
    };
    for (const Case& c : {
             // Its own stack, taken when it was made.
             Case{"raise", "NSRangeException", "index 3 beyond bounds", "nsExceptionTestRaise"},
             // The stack the terminate handler finds, the runtime's frames taken off.
             Case{"runtime-error", "std::runtime_error", "no such file",
                  "nsExceptionTestThrowRuntimeError"},
             Case{"int", "int", "", "nsExceptionTestThrowInt"},
         }) {
        SCOPED_TRACE(c.name);
        const ChildProcess::Result crash = ChildProcess::run("NSExceptionTest.crash", {c.site});
        EXPECT_TRUE(WIFSIGNALED(crash.status) && WTERMSIG(crash.status) == SIGABRT) << crash.status;
        const std::string prefix = c.name + "|" + c.reason + "|";
        ASSERT_EQ(crash.written.rfind(prefix, 0), 0u) << crash.written;
        const std::string rest = crash.written.substr(prefix.size());
        // The innermost frame is the throwing function's (mangled: "_Z", length, name).
        EXPECT_NE(rest.find(c.thrower), std::string::npos) << rest;
        EXPECT_EQ(rest.substr(rest.find('|') + 1), "terminate") << rest;
    }
}

} // namespace
