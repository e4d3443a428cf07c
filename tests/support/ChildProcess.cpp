#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

ChildProcess::Result ChildProcess::run(const std::function<void(int writeFd)>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        ADD_FAILURE() << "no fork";
        return {};
    }
    if (child == 0) {
        close(pipeEnds[0]);
        body(pipeEnds[1]);
        _exit(0);
    }
    close(pipeEnds[1]);
    Result result;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        result.written.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    waitpid(child, &result.status, 0);
    return result;
}
