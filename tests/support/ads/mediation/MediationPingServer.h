// A loopback server in the ad server's place for the mediation pings: it answers "/clk",
// "/imp", "/nofill" and "/fill" (204) and keeps each request's target. Thread-safe: the
// pings arrive on the server's threads.
#pragma once

#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class MediationPingServer {
public:
    bool start() {
        server_.server().Get(R"(/(clk|imp|nofill|fill))",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 std::lock_guard lock(lock_);
                                 pings_.push_back(request.target);
                                 response.status = 204;
                             });
        return server_.start();
    }
    std::string url(const std::string& path) const { return server_.url(path); }
    // The pings so far, sorted (they travel side by side), and forgotten.
    std::vector<std::string> takePings() {
        std::lock_guard lock(lock_);
        auto sent = std::exchange(pings_, {});
        std::sort(sent.begin(), sent.end());
        return sent;
    }

private:
    LoopbackServer server_;
    std::mutex lock_;
    std::vector<std::string> pings_;
};
