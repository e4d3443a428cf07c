/*
 * Attaches a route to the given server that logs request targets under a lock, and hands them back
 * sorted and cleared.
 */
#include "tests/support/ads/mediation/PingLog.h"

#include <algorithm>
#include <utility>

void PingLog::record(LoopbackServer& server, const std::string& pattern) {
    server.server().Get(pattern,
                        [this](const httplib::Request& request, httplib::Response& response) {
                            std::lock_guard hold(lock_);
                            targets_.push_back(request.target);
                            response.status = 204;
                        });
}

std::vector<std::string> PingLog::take() {
    std::lock_guard hold(lock_);
    // Swapping the vector out under the lock empties the log in one step, so a ping arriving
    // during the sort goes to the next take.
    auto taken = std::exchange(targets_, {});
    std::sort(taken.begin(), taken.end());
    return taken;
}
