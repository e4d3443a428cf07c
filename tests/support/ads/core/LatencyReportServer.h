// A loopback latency-report endpoint that keeps each report's parameters.
#pragma once

#include "tests/support/LoopbackServer.h"

#include <mutex>
#include <string>
#include <vector>

class LatencyReportServer {
public:
    // Each GET to "/csi" appends its query parameters under the mutex, because the server answers
    // on its own threads, then replies 204 with no body.
    LatencyReportServer() {
        server_.server().Get("/csi",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 std::lock_guard lock(mutex_);
                                 reports_.push_back(request.params);
                                 response.status = 204;
                             });
    }
    bool start() { return server_.start(); }
    std::string url() const { return server_.url("/csi"); }
    // Returns a copy taken under the lock, so a test can read it while reports still arrive.
    std::vector<httplib::Params> reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }

private:
    LoopbackServer server_;
    std::mutex mutex_;
    std::vector<httplib::Params> reports_;
};
