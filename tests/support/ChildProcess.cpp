/*
 * Implements both halves of ChildProcess. run() builds the child's whole command line and
 * environment, forks, execs the test program's own file, then reads the pipe and reaps the child
 * against one shared deadline. runIfChild() parses the flags run() wrote and calls the body
 * registered under that name. Both halves depend on the three flag prefixes and on the registry
 * that Registration objects fill. The pipe carries what the child writes, and the parent reads it
 * until the pipe closes.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <signal.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// run() writes these prefixes and runIfChild() matches them, so the two must change together; for
// example, body "crash" on descriptor 7 gets "--mp_child=crash --mp_child_fd=7".
constexpr const char* kNameFlag = "--mp_child=";
constexpr const char* kDescriptorFlag = "--mp_child_fd=";
constexpr const char* kArgumentFlag = "--mp_child_argument=";

// The map is a function-local static, so Registrations made at namespace scope in any file find it
// already constructed, whatever the order of initialization.
std::map<std::string, ChildProcess::Body>& bodies() {
    static std::map<std::string, ChildProcess::Body> registered;
    return registered;
}

// Precondition: hasFlag(argument, flag) is true; the value is whatever follows the prefix,
// possibly empty.
std::string flagValue(const char* argument, const char* flag) {
    return std::string(argument + std::strlen(flag));
}

bool hasFlag(const char* argument, const char* flag) {
    return std::strncmp(argument, flag, std::strlen(flag)) == 0;
}

// Reaps the child if it has ended; true then.
bool reaped(pid_t child, int& status) {
    // The loop only retries on EINTR; 0 (still running) and any other error both give false.
    for (;;) {
        const pid_t pid = waitpid(child, &status, WNOHANG);
        if (pid == child) {
            return true;
        }
        if (pid < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

} // namespace

// A later Registration under the same name replaces the earlier body.
ChildProcess::Registration::Registration(const char* name, Body body) {
    bodies()[name] = body;
}

ChildProcess::Result ChildProcess::run(const std::string& name,
                                       const std::vector<std::string>& arguments,
                                       std::chrono::seconds timeout,
                                       const std::vector<std::string>& leftOut) {
    // An unknown name fails the test in the parent and returns a default Result, whose ended is
    // false, without forking.
    if (bodies().count(name) == 0) {
        ADD_FAILURE() << "no child process is registered as " << name;
        return {};
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return {};
    }
    // Only the writing end reaches the child.
    fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);

    // The program's own file, read before the fork.
    char program[4096];
    // readlink writes no terminator, so one byte is kept free for the one set after the check.
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        ADD_FAILURE() << "the test program's own file is not known";
        return {};
    }
    program[length] = '\0';

    // Everything the child needs is made here: between the fork and the exec it may only
    // call what is safe after a fork of a threaded process (no allocation, no lock).
    std::vector<std::string> words{program, kNameFlag + name,
                                   kDescriptorFlag + std::to_string(pipeEnds[1])};
    for (const auto& argument : arguments) {
        words.push_back(kArgumentFlag + argument);
    }
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> environment;
    // Entries are matched on "NAME=", so leaving out "HOME" drops "HOME=/x" but keeps
    // "HOMEPATH=y"; the pointers into environ are kept as they are.
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view entry(*variable);
        if (std::none_of(leftOut.begin(), leftOut.end(),
                         [&](const std::string& name) { return entry.starts_with(name + "="); })) {
            environment.push_back(*variable);
        }
    }
    environment.push_back(nullptr);
    // Empties the stdio buffers before the fork, so the child's copy of memory holds no pending
    // output.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        ADD_FAILURE() << "no fork: " << std::strerror(errno);
        return {};
    }
    if (child == 0) {
        // If exec fails, _exit(127) ends the copy without running destructors or flushing, and the
        // parent sees exit status 127.
        execve(program, argv.data(), environment.data());
        _exit(127);
    }
    // The parent drops its writing end so that read returns 0 once the child closes it or ends;
    // otherwise reading would stop only at the deadline.
    close(pipeEnds[1]);

    Result result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Clamped at 0: with the deadline 3 ms past, poll gets 0 and returns at once instead of being
    // given a negative wait.
    const auto remainingMilliseconds = [&] {
        return std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          deadline - std::chrono::steady_clock::now())
                                          .count());
    };
    // What it writes, until it closes the pipe (it ends) or the time is up.
    for (;;) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(remainingMilliseconds()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // 0 means the time ran out and a negative value means another poll error; both stop the
        // reading.
        if (ready <= 0) {
            break;
        }
        char buffer[512];
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        result.written.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    // Then its end, polled until the deadline.
    while (!(result.ended = reaped(child, result.status)) && remainingMilliseconds() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!result.ended) {
        // The blocking waitpid collects the killed child's status so no zombie remains; ended
        // stays false.
        kill(child, SIGKILL);
        waitpid(child, &result.status, 0);
        ADD_FAILURE() << "the child process " << name << " did not end within " << timeout.count()
                      << " s: killed";
    }
    return result;
}

// Flags may come in any order and other arguments are ignored; without a descriptor flag the body
// gets -1.
void ChildProcess::runIfChild(int argc, char** argv) {
    std::string name;
    int descriptor = -1;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        if (hasFlag(argv[i], kNameFlag)) {
            name = flagValue(argv[i], kNameFlag);
        } else if (hasFlag(argv[i], kDescriptorFlag)) {
            descriptor = std::stoi(flagValue(argv[i], kDescriptorFlag));
        } else if (hasFlag(argv[i], kArgumentFlag)) {
            arguments.push_back(flagValue(argv[i], kArgumentFlag));
        }
    }
    if (name.empty()) {
        return;
    }
    const auto body = bodies().find(name);
    if (body == bodies().end()) {
        std::fprintf(stderr, "no child process is registered as %s\n", name.c_str());
        // 126 tells an unknown name apart from a failed exec (127) and a body that returned (0).
        _exit(126);
    }
    body->second(arguments, descriptor);
    // _exit flushes no stdio buffer and runs no static destructor or test teardown, so the body's
    // buffered output is flushed first.
    std::fflush(nullptr);
    _exit(0);
}
