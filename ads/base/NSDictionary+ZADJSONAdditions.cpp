/*
 * Serializes dictionaries to JSON through the platform serializer and, beforehand if asked,
 * rewrites unserializable values as text. The safe-making pass copies its input only when it meets
 * the first value it must change.
 */
#include "ads/base/NSDictionary+ZADJSONAdditions.h"

#include "ads/base/NSString+ZADJSONAdditions.h"

#include "platform/foundation/NSJSONSerialization.h"

namespace ZADJSONAdditions {

namespace {

// The safe form of `dictionary`, or nothing when it is safe as it is, so that a
// dictionary with nothing to replace is never copied.
std::optional<PlistValue::Dictionary> madeSafe(const PlistValue::Dictionary& dictionary) {
    // This stays empty until a replacement is needed; an empty result tells the caller the input
    // was already safe.
    std::optional<PlistValue::Dictionary> copy;
    for (const auto& [key, value] : dictionary) {
        std::optional<PlistValue> replacement;
        // A nested dictionary is recursed into rather than tested whole, so only its unwritable
        // leaves become text.
        if (const auto* nested = value.dictionary()) {
            if (auto safe = madeSafe(*nested)) {
                replacement = std::move(*safe);
            }
        } else if (!NSJSONSerialization::isValidJSONObject(PlistValue::Dictionary{{key, value}})) {
            replacement = value.description();
        }
        if (replacement) {
            if (!copy) {
                // This copies on the first change; later replacements go into the same copy, and
                // untouched entries keep their values.
                copy = dictionary;
            }
            (*copy)[key] = std::move(*replacement);
        }
    }
    return copy;
}

} // namespace

ErrorOr<std::string> zad_JSONStringPretty(const PlistValue::Dictionary& dictionary, bool pretty) {
    auto data = NSJSONSerialization::dataWithJSONObjectOptionsError(
        dictionary, pretty ? unsigned{NSJSONWritingPrettyPrinted} : 0u, nullptr);
    if (!data) {
        return ZADInternalErrorAdditions::zad_errorWithCodeDescription(
            kZADInvalidJSONObjectErrorCode, "Invalid JSON object.");
    }
    return zad_scriptSafeJSON(std::string(data->begin(), data->end()));
}

PlistValue::Dictionary zad_JSONSafeDictionary(const PlistValue::Dictionary& dictionary) {
    auto safe = madeSafe(dictionary);
    // The input itself is returned when madeSafe found nothing to replace.
    return safe ? std::move(*safe) : dictionary;
}

} // namespace ZADJSONAdditions
