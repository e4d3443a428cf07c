// Where and how latency reports go: the report server, the service name ("s") and version
// ("v"), the User-Agent, and whether this configuration reports at all. Sampling is drawn
// once when the probability is set: a uniform draw of 0..999 below probability × 1000
// reports, so 0 never reports and 1 always does.
// Not thread-safe while being set up; once made, any thread may read it.
#pragma once

#include "platform/base/Locked.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <optional>
#include <string>

class ZADCSIConfiguration : public NSObject {
    NS_OBJECT(ZADCSIConfiguration)
public:
    static constexpr const char* kDefaultServer = "https://csi.zivido.com/csi";
    static constexpr const char* kDefaultServiceName = "vire_sdk";
    static constexpr float kDefaultReportingProbability = 0.05F;
    static constexpr const char* kReportingURLKey = "/zivido/ads/csi_reporting_url";
    static constexpr const char* kReportingProbabilityKey = "/zivido/ads/csi_reporting_probability";

    // "vire_sdk", with the server and the sampling probability of the engine's settings;
    // a setting that is no usable URL or number is logged and the default used instead.
    // Every call draws anew.
    static std::shared_ptr<ZADCSIConfiguration> defaultConfiguration();
    // Enabled, the default server, version 3.
    static std::shared_ptr<ZADCSIConfiguration> initWithServiceName(std::string serviceName);

    // Draws whether to report. A probability that is no finite number counts as the
    // default; one outside 0..1 as the nearer end.
    void setReportingProbability(float probability);
    // The same with a given draw of 0..999.
    void setReportingProbabilityWithDraw(float probability, unsigned draw);
    bool reportingEnabled() const { return reportingEnabled_; }
    void setReportingEnabled(bool enabled) { reportingEnabled_ = enabled; }

    const std::string& server() const { return server_; }
    void setServer(std::string server) { server_ = std::move(server); }
    const std::string& serviceName() const { return serviceName_; }
    void setServiceName(std::string serviceName) { serviceName_ = std::move(serviceName); }
    long version() const { return version_; }
    void setVersion(long version) { version_ = version; }

    // "VavoriZoz/1.0 (device; U; CPU system version; locale) bundle name/bundle version",
    // built on first use.
    std::string userAgent();
    static std::string deviceVersionString();
    // The machine name as the User-Agent gives it: "/" before its first digit and every ","
    // a "." (Name7,2 is Name/7.2); "Unknown" for none.
    static std::string deviceVersionStringForMachine(const std::string& machine);

private:
    explicit ZADCSIConfiguration(std::string serviceName);

    bool reportingEnabled_ = true;
    std::string server_ = kDefaultServer;
    std::string serviceName_;
    long version_ = 3;
    Locked<std::optional<std::string>> cachedUserAgentString_;
};
