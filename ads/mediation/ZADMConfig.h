// A parsed mediation configuration: the waterfall of network entries in priority order,
// the response-wide settings (banner refresh, each network's time, the impression rule),
// the response-wide ping templates and the format the response was made for. Read-only to
// the rest of the engine once parsed.
//
// A configuration read from a hostile server stays sound: a network time of zero, below
// zero, not a number or past kMaximumAdNetworkTimeout keeps the default rather than timing
// every network out at once or never; more than kMaximumAdNetworks entries reject the
// whole response, as a missing list does; each ping list keeps its first
// ZADMAdNetworkConfig::kMaximumListEntries templates.
#pragma once

#include "ads/core/ZADAdType.h"
#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSError;
class ZADMAdNetworkConfig;

class ZADMConfig : public NSObject {
    NS_OBJECT(ZADMConfig)
public:
    using Templates = PlistValue::Array;
    static constexpr double kDefaultAdNetworkTimeout = 10.0;
    static constexpr double kMaximumAdNetworkTimeout = 600.0;
    static constexpr size_t kMaximumAdNetworks = 1000;
    // The entries' messages (no usable adapter) logged per configuration; the rest counted.
    static constexpr size_t kMaximumLoggedEntryMessages = 4;
    static constexpr int64_t kDefaultBannerAnimationType = 8;
    // Refresh intervals at or above this many seconds mean no reload.
    static constexpr double kRefreshIntervalLimit = 30000;

    // The configuration, or null with the error: a missing dictionary (a body that did
    // not decode) or a missing or wrongly typed "ad_networks" (code 7), an entry without a
    // usable "id" (code 7). Entries without a usable adapter are kept, their message
    // logged.
    static std::shared_ptr<ZADMConfig>
    initWithAppKeyConfigDictError(std::string appKey, const PlistValue::Dictionary* configDict,
                                  std::shared_ptr<NSError>* error);

    // "ad_type" of the dictionary by adTypeFromString.
    static std::shared_ptr<ZADAdType> peekAdTypeFromConfig(const PlistValue::Dictionary& config);
    // The named banner sizes and "interstitial"; anything else the invalid -1 x -1 banner.
    static std::shared_ptr<ZADAdType> adTypeFromString(const std::optional<std::string>& text);

    const std::vector<std::shared_ptr<ZADMAdNetworkConfig>>& adNetworkConfigs() const {
        return adNetworkConfigs_;
    }
    double refreshInterval() const { return refreshInterval_; }
    // 30000 s or more, and what is not a finite number, are stored as 0 (no reload).
    void setRefreshInterval(double seconds);
    int64_t bannerAnimationType() const { return bannerAnimationType_; }
    double adNetworkTimeout() const { return adNetworkTimeout_; }
    int64_t impressionDefinition() const { return impressionDefinition_; }
    const std::optional<Templates>& impressionURLs() const { return impressionURLs_; }
    const std::optional<Templates>& clickURLs() const { return clickURLs_; }
    const std::optional<Templates>& noFillURLs() const { return noFillURLs_; }
    const std::optional<PlistValue>& qdata() const { return qdata_; }
    const std::shared_ptr<ZADAdType>& adType() const { return adType_; }
    void setAdType(std::shared_ptr<ZADAdType> adType) { adType_ = std::move(adType); }
    const std::string& appKey() const { return appKey_; }
    const std::optional<PlistValue::Array>& rewards() const { return rewards_; }

    // "<ZADMConfig: 0x...>:\n<entries> ad_networks:...\nqdata:... adTypeString:... ..."
    std::string description() const override;

private:
    ZADMConfig() = default;
    bool parseConfigError(const PlistValue::Dictionary& config, std::shared_ptr<NSError>* error);
    bool parseSettingsConfigError(const PlistValue::Dictionary& settings,
                                  std::shared_ptr<NSError>* error);

    std::vector<std::shared_ptr<ZADMAdNetworkConfig>> adNetworkConfigs_;
    double refreshInterval_ = 0;
    int64_t bannerAnimationType_ = kDefaultBannerAnimationType;
    double adNetworkTimeout_ = kDefaultAdNetworkTimeout;
    int64_t impressionDefinition_ = 0;
    std::optional<Templates> impressionURLs_;
    std::optional<Templates> clickURLs_;
    std::optional<Templates> noFillURLs_;
    std::optional<PlistValue> qdata_;
    std::shared_ptr<ZADAdType> adType_;
    std::string appKey_;
    std::optional<PlistValue::Array> rewards_;
};
