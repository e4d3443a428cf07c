#include "ads/base/NSHTTPURLResponse+ZADHeaderParser.h"

#include "platform/foundation/HTTPHeaderParameters.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSHTTPURLResponse.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <memory>

namespace ZADHeaderParser {
namespace {

// The whole number at the start of text (a sign allowed), as a scanner reads one; nothing
// when no digit follows. Values beyond the range are clamped.
std::optional<int64_t> leadingInteger(const std::string& text) {
    // Blanks before the number are read past, as "max-age= 60" means 60.
    size_t at = text.find_first_not_of(" \t");
    // Empty or all-blank text has no number.
    if (at == std::string::npos) {
        return std::nullopt;
    }
    bool negative = false;
    // At most one sign is read, so "+-5" has no number.
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    // A lone sign or a non-digit start, as in "-" or "abc", is no number.
    if (at == text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        const int digit = text[at] - '0';
        // The bound (max - digit) / 10 keeps value * 10 + digit from overflowing. Once the value
        // is clamped it stays at the maximum, since every further step exceeds the bound again.
        // For example, 9223372036854775807 reads exactly, and one more digit clamps.
        value = value > (std::numeric_limits<int64_t>::max() - digit) / 10
                    ? std::numeric_limits<int64_t>::max()
                    : value * 10 + digit;
    }
    // Reading stops at the first non-digit, so "60abc" gives 60; a clamped negative becomes minus
    // the maximum.
    return negative ? -value : value;
}

} // namespace

std::optional<NSDate> zad_dateFromHttpDateString(const std::string& text) {
    // Made once; reading a date leaves a formatter unchanged.
    static const auto formatters = [] {
        std::array<std::shared_ptr<NSDateFormatter>, 3> made;
        const char* patterns[] = {"EEE, dd MMM yyyy HH:mm:ss z", "EEE MMM d HH:mm:ss yyyy",
                                  "EEEE, dd-MMM-yy HH:mm:ss z"};
        for (size_t i = 0; i < made.size(); ++i) {
            made[i] = NSDateFormatter::init();
            made[i]->setDateFormat(patterns[i]);
        }
        return made;
    }();
    for (const auto& formatter : formatters) {
        if (auto date = formatter->dateFromString(text)) {
            return date;
        }
    }
    return std::nullopt;
}

std::optional<NSDate> zad_expirationDate(const NSHTTPURLResponse& response) {
    // Only the exact value "no-cache" counts; a missing header compares unequal.
    if (response.valueForHTTPHeaderField("Pragma") == "no-cache") {
        return std::nullopt;
    }
    const NSDate now = NSDate::date();
    const auto dateText = response.valueForHTTPHeaderField("Date");
    const auto dated = dateText ? zad_dateFromHttpDateString(*dateText) : std::nullopt;
    // A missing or unreadable Date falls back to now, so Expires is then measured from the
    // present.
    const NSDate responseDate = dated.value_or(now);
    if (const auto control = response.valueForHTTPHeaderField("Cache-Control")) {
        const HTTPHeaderParameters directives(*control, HTTPHeaderParameters::Separator::Comma);
        // no-store wins over any max-age in the same header.
        if (directives.contains("no-store")) {
            return std::nullopt;
        }
        // A max-age that reads as no number falls through to Expires instead of ending the check.
        if (const auto maxAge = directives.value("max-age")) {
            if (const auto seconds = leadingInteger(*maxAge)) {
                // A max-age of 0 or less is already stale, so there is no expiry date.
                if (*seconds < 1) {
                    return std::nullopt;
                }
                // For example, max-age=60 gives the response's Date plus 60 seconds, measured from
                // the server's Date rather than from now.
                return responseDate.dateByAddingTimeInterval(static_cast<double>(*seconds));
            }
        }
    }
    const auto expiresText = response.valueForHTTPHeaderField("Expires");
    const auto expires = expiresText ? zad_dateFromHttpDateString(*expiresText) : std::nullopt;
    // An unreadable Expires, or one at or before the response date, means no expiry date.
    if (!expires || *expires <= responseDate) {
        return std::nullopt;
    }
    // Only the span between Date and Expires is used, added to now: Date and Expires 300 seconds
    // apart give now plus 300 seconds.
    return now.dateByAddingTimeInterval(expires->timeIntervalSinceDate(responseDate));
}

} // namespace ZADHeaderParser
