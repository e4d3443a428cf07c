/*
 * Accepts trimmed text made only of digits, signs, points and exponent letters, with at least one
 * digit, that g_ascii_strtod reads whole into a finite value.
 */
#include "ads/base/ZADFiniteDecimalNumberFromString.h"

#include "platform/foundation/NSString.h"

#include <glib.h>

#include <cmath>

std::optional<double> ZADFiniteDecimalNumberFromString(const std::string& text) {
    const std::string number = NSString::stringByTrimmingWhitespaceAndNewlines(text);
    bool hasDigit = false;
    for (char c : number) {
        if (g_ascii_isdigit(c)) {
            hasDigit = true;
        } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
            return std::nullopt;
        }
    }
    if (!hasDigit) {
        return std::nullopt;
    }
    char* parsedEnd = nullptr;
    const double value = g_ascii_strtod(number.c_str(), &parsedEnd);
    // "1.2.3" passes the character check but parsing stops early, and "1e999" overflows to
    // infinity.
    if (parsedEnd != number.c_str() + number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
