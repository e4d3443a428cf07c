// The engine's version text: the SDK version (sent as "js" with every request and in the
// engine's reports), and the full text with its pre-release identifiers after "-" and its
// build metadata after "+". The lowest layer holds it, so that every layer may send it.
#pragma once

#include <string>

namespace ZADRequestVersionInfo {

inline constexpr const char* kSDKVersion = "rozu-sdk-i-v7.8.1";
inline std::string sdkVersion() {
    return kSDKVersion;
}

// The version's number alone ("7.8.1": what follows the last "v"), for the messages that
// name the engine's version without its prefix.
std::string sdkVersionNumber();
// "-rc.1"; "" when there are no identifiers.
std::string sdkVersionIdentifiers();
// "+" and the build's commit; "" when there is none.
std::string sdkVersionMetadata();
// The three joined, made once per process.
const std::string& extendedSDKVersionNumber();

} // namespace ZADRequestVersionInfo
