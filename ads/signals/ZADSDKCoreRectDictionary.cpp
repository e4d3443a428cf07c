/*
 * Converts rectangles to and from the string-keyed number dictionaries of the core page and the
 * request. Reading checks each key through rectNumber and falls back to the zero rectangle; the
 * MRAID and request writers standardize the rectangle before writing it.
 */
#include "ads/signals/ZADSDKCoreRectDictionary.h"

#include "platform/foundation/NSError.h"

#include <optional>

namespace {

std::optional<double> rectNumber(const PlistValue::Dictionary& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    // Only integer and real values count, so a missing key or a string such as "5" gives nothing.
    if (found == dictionary.end() || (found->second.type() != PlistValue::Type::Integer &&
                                      found->second.type() != PlistValue::Type::Real)) {
        return std::nullopt;
    }
    return found->second.doubleValue();
}

} // namespace

PlistValue::Dictionary ZADSDKCoreRectDictionaryFromCGRect(const CGRect& rect) {
    return {{"x", PlistValue(rect.origin.x)},
            {"y", PlistValue(rect.origin.y)},
            {"width", PlistValue(rect.size.width)},
            {"height", PlistValue(rect.size.height)}};
}

CGRect ZADCGRectFromSDKCoreRectDictionary(const PlistValue::Dictionary& dictionary,
                                          std::shared_ptr<NSError>* error) {
    const auto x = rectNumber(dictionary, "x");
    const auto y = rectNumber(dictionary, "y");
    const auto width = rectNumber(dictionary, "width");
    const auto height = rectNumber(dictionary, "height");
    // One missing or non-numeric value is enough to fail: {x 1, y 2, width 3} gives the zero
    // rectangle.
    if (x && y && width && height) {
        return CGRectMake(*x, *y, *width, *height);
    }
    // The error is written only when a place for it is given, and the return is the same either
    // way.
    if (error) {
        *error = NSError::errorWithDomainCodeUserInfo(
            ZADRectConversionErrorDomain, ZADRectConversionInvalidDictionaryError,
            {{NSLocalizedDescriptionKey, PlistValue("Invalid SDK Core rectangle " +
                                                    PlistValue(dictionary).description() + ".")}});
    }
    return CGRectZero;
}

PlistValue::Dictionary ZADMRAIDPositionDictionary(const CGRect& rect) {
    // Standardizing turns (10, 10, -4, 6) into (6, 10, 4, 6) before it is written.
    return ZADSDKCoreRectDictionaryFromCGRect(CGRectStandardize(rect));
}

PlistValue::Dictionary ZADActiveViewRectDictionary(const CGRect& rect) {
    const CGRect standard = CGRectStandardize(rect);
    return {{"x", PlistValue(standard.origin.x)},
            {"y", PlistValue(standard.origin.y)},
            {"w", PlistValue(standard.size.width)},
            {"h", PlistValue(standard.size.height)}};
}
