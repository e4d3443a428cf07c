/*
 * Keeps one AdServerHost per process and runs its launch-time check. The host object is created
 * lazily and emptied by resetForTesting at the services reset stage. checkOnce takes the host of
 * ZADAdServer's base URL, resolves it on a global queue and reports a failure on the main queue.
 */
#include "services/advertise/AdServerHost.h"

#include "ads/base/public/ZADAdServer.h"

#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSURL.h"
#include "platform/systemconfiguration/SCNetworkReachability.h"
#include "platform/uikit/WeakAction.h"
#include "services/ServicesResetStage.h"

namespace {
std::shared_ptr<AdServerHost>& installed() {
    static std::shared_ptr<AdServerHost> host;
    return host;
}
} // namespace

AdServerHost::AdServerHost() : resolver_(&SCNetworkReachability::nameResolves) {}

std::shared_ptr<AdServerHost> AdServerHost::sharedInstance() {
    auto& host = installed();
    if (!host) {
        host = make<AdServerHost>();
    }
    return host;
}

void AdServerHost::resetForTesting() {
    installed().reset();
}

namespace {
const ProcessResets::Registration kAdServerHostReset(kServicesResetStage,
                                                     &AdServerHost::resetForTesting);
} // namespace

const std::string& AdServerHost::baseURL() {
    return ZADAdServer::baseURL();
}

void AdServerHost::setBaseURL(std::string baseURL) {
    ZADAdServer::setBaseURL(std::move(baseURL));
}

void AdServerHost::checkOnce(std::function<void(const std::string& message)> report) {
    if (checked_) {
        return;
    }
    // Set before the lookup is queued, so any later call returns at once, even while the first
    // lookup is still running.
    checked_ = true;
    auto url = NSURL::URLWithString(baseURL());
    const std::string host = url ? url->host() : std::string();
    dispatch_async(
        dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
        [weak = weakSelf<AdServerHost>(), host, resolver = resolver_, report = std::move(report)] {
            // An empty host, when the URL is missing or has no host, is reported like one that
            // does not resolve.
            if (!host.empty() && resolver(host)) {
                return;
            }
            dispatch_async(dispatch_get_main_queue(), weakCall(weak, [host, report](AdServerHost&) {
                               if (report) {
                                   report("the ad server's host " + host +
                                          " does not resolve: no ad can load");
                               }
                           }));
        });
}
