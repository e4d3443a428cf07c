// A loopback server that counts the requests for each one-word path ("/click",
// "/impression", "/manual"), as test ads' tracking URLs reach it. Thread-safe: the
// server answers on its own threads.
#pragma once

#include "tests/support/LoopbackServer.h"

#include <map>
#include <mutex>
#include <string>

class TrackingHitServer {
public:
    bool start() {
        server_.server().Get(R"(/(\w+))",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 std::lock_guard hold(lock_);
                                 ++hits_[request.matches[1]];
                                 response.status = 200;
                             });
        return server_.start();
    }
    std::string url(const std::string& path) const { return server_.url(path); }
    // The requests so far, by path word.
    std::map<std::string, int> hits() const {
        std::lock_guard hold(lock_);
        return hits_;
    }

private:
    LoopbackServer server_;
    mutable std::mutex lock_;
    std::map<std::string, int> hits_;
};
