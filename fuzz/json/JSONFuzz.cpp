// Fuzzes the reading of JSON from outside (services' answers, ad pages' messages, the ad
// server's headers): the platform's reader in both of its forms and the engine's, and the
// writing of what they read back into the scripts the engine builds, which must always
// succeed once a dictionary was made safe.
#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "platform/foundation/NSJSONSerialization.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    (void)NSJSONSerialization::JSONObjectWithData(bytes, nullptr);
    for (const unsigned options : {0u, unsigned{NSJSONReadingFragmentsAllowed}}) {
        const auto value =
            NSJSONSerialization::JSONObjectWithDataOptionsError(bytes, options, nullptr);
        if (value && NSJSONSerialization::isValidJSONObject(*value)) {
            (void)NSJSONSerialization::dataWithJSONObjectOptionsError(
                *value, NSJSONWritingPrettyPrinted, nullptr);
        }
    }
    const std::string text(bytes.begin(), bytes.end());
    (void)ZADJSONAdditions::zad_JSONStringLiteral(text);
    (void)ZADJSONAdditions::zad_scriptSafeJSON(text);
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(text);
    if (decoded.hasError() || !decoded.value().dictionary()) {
        return 0;
    }
    const auto& dictionary = *decoded.value().dictionary();
    (void)ZADJSONAdditions::zad_JSONStringPretty(dictionary, false);
    const auto safe = ZADJSONAdditions::zad_JSONSafeDictionary(dictionary);
    if (ZADJSONAdditions::zad_JSONStringPretty(safe, true).hasError()) {
        std::fprintf(stderr, "a dictionary made safe for JSON does not write\n");
        std::abort();
    }
    return 0;
}
