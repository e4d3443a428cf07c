// What a loopback server playing the mediation ping endpoints saw: each request to the
// recorded paths is answered 204 and its target kept. The server answers on its own
// threads, so the log is locked.
#pragma once

#include "tests/support/LoopbackServer.h"

#include <mutex>
#include <string>
#include <vector>

class PingLog {
public:
    // Records the requests to the paths `pattern` matches (a route pattern of the server).
    void record(LoopbackServer& server, const std::string& pattern);
    // The targets seen so far, sorted (pings travel side by side), and forgotten.
    std::vector<std::string> take();

private:
    std::mutex lock_;
    std::vector<std::string> targets_;
};
