/*
 * Turns a decoded mediation response into a ZADMConfig. initWithAppKeyConfigDictError creates the
 * object and has parseConfigError read the ad type, settings, qdata and "ad_networks". One
 * ZADMAdNetworkConfig is built per dictionary element. Any failure returns null and, when the
 * error pointer is non-null, fills it in. Settings that are out of range or wrongly typed keep
 * their defaults. "render_in_browser" is written straight into the standard user defaults, so its
 * effect outlasts this configuration.
 */
#include "ads/mediation/ZADMConfig.h"

#include "ads/base/ZADLogger.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSUserDefaults.h"

#include <cmath>
#include <cstdio>

namespace {
// Numbers, booleans and strings answer numeric and boolean readings.
bool answersReading(const PlistValue& value) {
    // Arrays, dictionaries and other types fail this check, so a setting given in one of those
    // types is skipped and its default kept.
    switch (value.type()) {
    case PlistValue::Type::Integer:
    case PlistValue::Type::Real:
    case PlistValue::Type::Boolean:
    case PlistValue::Type::String:
        return true;
    default:
        return false;
    }
}

const PlistValue* member(const PlistValue::Dictionary& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    // The pointer points into the dictionary and is valid only while that dictionary lives.
    return found != dictionary.end() ? &found->second : nullptr;
}

std::optional<PlistValue::Array> arrayMember(const PlistValue::Dictionary& dictionary,
                                             const char* key) {
    const PlistValue* value = member(dictionary, key);
    // A key that holds a non-array value reads as nothing, exactly as if the key were missing.
    return value && value->array() ? std::optional(*value->array()) : std::nullopt;
}
} // namespace

std::shared_ptr<ZADMConfig> ZADMConfig::initWithAppKeyConfigDictError(
    std::string appKey, const PlistValue::Dictionary* configDict, std::shared_ptr<NSError>* error) {
    auto config = make<ZADMConfig>();
    config->appKey_ = std::move(appKey);
    // A null dictionary fails with the mediation data error and its standard message, and the new
    // object is discarded.
    if (!configDict) {
        ZADMAdNetworkConfig::setErrorWithErrorCodeErrorMessage(
            error, ZADRequestError::MediationDataError,
            ZADRequestError::standardMessageForCode(ZADRequestError::MediationDataError));
        return nullptr;
    }
    return config->parseConfigError(*configDict, error) ? config : nullptr;
}

bool ZADMConfig::parseConfigError(const PlistValue::Dictionary& config,
                                  std::shared_ptr<NSError>* error) {
    // The ad type is read first and is never null: a missing or unknown "ad_type" gives the
    // invalid banner.
    adType_ = peekAdTypeFromConfig(config);
    if (const PlistValue* settings = member(config, "settings");
        settings && settings->dictionary()) {
        // A "settings" value that is not a dictionary is skipped. Because parseSettingsConfigError
        // always returns true and its result is not checked, settings never fail the parse.
        parseSettingsConfigError(*settings->dictionary(), error);
    }
    if (const PlistValue* qdata = member(config, "qdata")) {
        // qdata is kept whatever its type; description() and the pings use its string value.
        qdata_ = *qdata;
    }
    const PlistValue* networks = member(config, "ad_networks");
    // For example, 1000 entries are accepted, while 1001 entries reject the whole response with
    // the data error.
    if (!networks || !networks->array() || networks->array()->size() > kMaximumAdNetworks) {
        ZADMAdNetworkConfig::setErrorWithErrorCodeErrorMessage(
            error, ZADRequestError::MediationDataError,
            ZADRequestError::standardMessageForCode(ZADRequestError::MediationDataError));
        return false;
    }
    size_t entriesLogged = 0;
    for (const auto& element : *networks->array()) {
        // Elements that are not dictionaries are skipped silently, without an error or a log line.
        if (!element.dictionary()) {
            continue;
        }
        std::shared_ptr<NSError> entryError;
        // A returned entry is kept even when entryError is also set, so an entry with the adapter
        // error stays in the waterfall while its message is logged.
        if (auto entry =
                ZADMAdNetworkConfig::initWithDictionaryError(*element.dictionary(), &entryError)) {
            adNetworkConfigs_.push_back(std::move(entry));
        }
        if (!entryError) {
            continue;
        }
        // Any error code other than the adapter error aborts the parse, and the configuration is
        // discarded together with the entries collected so far.
        if (entryError->code() != ZADRequestError::MediationAdapterError) {
            if (error) {
                *error = entryError;
            }
            return false;
        }
        // An entry that names no adapter at all has nothing to say; a long list of them says
        // it for only the first few.
        if (const auto message = entryError->localizedDescription(); !message.empty()) {
            // Only non-empty messages are counted. For example, six of them log the first four,
            // followed by "Mediation: 2 more entries without a usable adapter not logged."
            if (++entriesLogged <= kMaximumLoggedEntryMessages) {
                ZADLogger::sharedInstance()->logPublicMessage(message);
            }
        }
    }
    // The summary line appears only when more than kMaximumLoggedEntryMessages messages were
    // counted.
    if (entriesLogged > kMaximumLoggedEntryMessages) {
        ZADLogger::sharedInstance()->logPublicMessage(
            "Mediation: " + std::to_string(entriesLogged - kMaximumLoggedEntryMessages) +
            " more entries without a usable adapter not logged.");
    }
    return true;
}

bool ZADMConfig::parseSettingsConfigError(const PlistValue::Dictionary& settings,
                                          std::shared_ptr<NSError>*) {
    if (const PlistValue* refresh = member(settings, "refresh");
        refresh && answersReading(*refresh)) {
        // The refresh value goes through setRefreshInterval, so values that are too large or not
        // finite become 0.
        setRefreshInterval(refresh->doubleValue());
    }
    if (const PlistValue* timeout = member(settings, "ad_network_timeout_millis");
        timeout && answersReading(*timeout)) {
        // Zero, below zero or not a number would time every network out at once, a huge
        // value never: the default holds.
        const double seconds = timeout->doubleValue() / 1000;
        if (std::isfinite(seconds) && seconds > 0 && seconds <= kMaximumAdNetworkTimeout) {
            adNetworkTimeout_ = seconds;
        }
    }
    if (const PlistValue* animation = member(settings, "ad_transition_anim");
        animation && answersReading(*animation)) {
        const int64_t type = animation->integerValue();
        // Values outside 0 to 8 keep the default of 8.
        if (type >= 0 && type <= 8) {
            bannerAnimationType_ = type;
        }
    }
    // Each ping list keeps its first ZADMAdNetworkConfig::kMaximumListEntries templates, or is
    // nothing when its key is absent.
    impressionURLs_ = ZADMAdNetworkConfig::cappedListForKey(settings, "imp_urls");
    clickURLs_ = ZADMAdNetworkConfig::cappedListForKey(settings, "click_urls");
    noFillURLs_ = ZADMAdNetworkConfig::cappedListForKey(settings, "nofill_urls");
    rewards_ = arrayMember(settings, "rewards");
    if (const PlistValue* browser = member(settings, "render_in_browser");
        browser && answersReading(*browser)) {
        // This writes the global standard user defaults while the response is being parsed, and
        // the value persists after this configuration is gone.
        NSUserDefaults::standardUserDefaults()->setBoolForKey(browser->boolValue(),
                                                              ZADAdFetcher::kRenderInBrowserKey);
    }
    if (const PlistValue* displayed = member(settings, "use_displayed_impression");
        displayed && answersReading(*displayed) && displayed->boolValue()) {
        // Only a true value sets the definition to 1; a false value leaves it at 0.
        impressionDefinition_ = 1;
    }
    return true;
}

void ZADMConfig::setRefreshInterval(double seconds) {
    // For example, 60 is stored as 60, while 30000, infinity or NaN is stored as 0.
    refreshInterval_ = std::isfinite(seconds) && seconds < kRefreshIntervalLimit ? seconds : 0;
}

std::shared_ptr<ZADAdType> ZADMConfig::peekAdTypeFromConfig(const PlistValue::Dictionary& config) {
    const PlistValue* type = member(config, "ad_type");
    // A non-string "ad_type" is treated as missing and so yields the invalid banner.
    return adTypeFromString(type && type->string() ? std::optional(*type->string()) : std::nullopt);
}

std::shared_ptr<ZADAdType> ZADMConfig::adTypeFromString(const std::optional<std::string>& text) {
    static const std::pair<const char*, ZADAdSize> kBanners[] = {
        {"banner", kZADAdSizeBanner},           {"largebanner", kZADAdSizeLargeBanner},
        {"mrec", kZADAdSizeMediumRectangle},    {"fullbanner", kZADAdSizeFullBanner},
        {"leaderboard", kZADAdSizeLeaderboard}, {"skyscraper", kZADAdSizeSkyscraper}};
    // Comparing an empty optional with a C string is false, so missing text matches nothing and
    // falls through to the invalid banner.
    if (text == "interstitial") {
        return ZADAdType::interstitialAdType();
    }
    for (const auto& [name, size] : kBanners) {
        if (text == name) {
            return ZADAdType::bannerAdTypeForSize(size);
        }
    }
    // Unknown names, including an empty string, give the invalid banner rather than null.
    return ZADAdType::bannerAdTypeForSize(kZADAdSizeInvalid);
}

std::string ZADMConfig::description() const {
    std::string entries;
    for (const auto& entry : adNetworkConfigs_) {
        // Entries are joined with ", " and no separator comes before the first.
        entries += (entries.empty() ? "" : ", ") + entry->description();
    }
    // Refresh intervals are stored below 30000 and the transition stays within 0 to 8 from
    // parsing, so the text fits in 96 bytes. snprintf would cut it short rather than write past
    // the buffer.
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " refresh:%f transition:%ld", refreshInterval_,
                  static_cast<long>(bannerAnimationType_));
    // qdata is shown by its string value, or as "(null)" when absent; a missing ad type also shows
    // "(null)".
    return NSObject::description() + ":\n" + appKey_ + " ad_networks:(" + entries +
           ")\nqdata:" + (qdata_ ? qdata_->stringValue() : "(null)") +
           " adTypeString:" + (adType_ ? adType_->description() : "(null)") + numbers;
}
