// Where the ad engine finds its ad server (scheme://host[:port], the program's --ad-server;
// by default our own example host, which does not resolve). The host is looked up once, at
// launch, off the main thread, so that a user hears why no ad comes: ads are still asked
// for, and fail.
#pragma once

#include "platform/base/NSObject.h"

#include <functional>
#include <memory>
#include <string>

class AdServerHost : public NSObject {
    NS_OBJECT(AdServerHost)
public:
    // Whether a host name resolves to an address.
    using Resolver = std::function<bool(const std::string& host)>;

    // Main thread only.
    static std::shared_ptr<AdServerHost> sharedInstance();
    static void resetForTesting();

    // The ad engine's own setting (ZADAdServer), so that the engine loads its pages from the
    // host checked here. Set before the check; the program sets it from its command line.
    static const std::string& baseURL();
    static void setBaseURL(std::string baseURL);

    // Looks the host up on a global queue, the first time only. When it does not resolve,
    // `report` hears so, once, on the main thread.
    void checkOnce(std::function<void(const std::string& message)> report);
    // The system's resolver (SCNetworkReachability::nameResolves) unless replaced.
    void setResolver(Resolver resolver) { resolver_ = std::move(resolver); }

protected:
    AdServerHost();

private:
    bool checked_ = false;
    Resolver resolver_;
};
