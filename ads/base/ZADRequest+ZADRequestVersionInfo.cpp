/*
 * Builds the SDK's version strings from sdkVersion() and two fixed parts: a pre-release identifier
 * joined with "-" and build metadata joined with "+", each left out when empty.
 */
#include "ads/base/ZADRequest+ZADRequestVersionInfo.h"

namespace ZADRequestVersionInfo {

namespace {

constexpr const char* kVersionIdentifiers = "rc.1";
constexpr const char* kVersionMetadata = "d138a36ede34a5eada191d6e1e3950a40557af21";

std::string prefixedUnlessEmpty(const char* prefix, const std::string& text) {
    return text.empty() ? std::string() : prefix + text;
}

} // namespace

std::string sdkVersionNumber() {
    const std::string version = sdkVersion();
    // Keeps what follows the last 'v', so "sdk-v3.4.0" gives "3.4.0"; text without a 'v' comes
    // back whole.
    const auto v = version.rfind('v');
    return v == std::string::npos ? version : version.substr(v + 1);
}

std::string sdkVersionIdentifiers() {
    return prefixedUnlessEmpty("-", kVersionIdentifiers);
}

std::string sdkVersionMetadata() {
    return prefixedUnlessEmpty("+", kVersionMetadata);
}

const std::string& extendedSDKVersionNumber() {
    // Computed on the first call and then fixed for the process.
    static const std::string version =
        sdkVersion() + sdkVersionIdentifiers() + sdkVersionMetadata();
    return version;
}

} // namespace ZADRequestVersionInfo
