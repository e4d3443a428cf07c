/*
 * Text helpers over std::string holding UTF-8 bytes: printf-style formatting with a fixed set of
 * directives, comparison with case-insensitive and numeric options, and parsing of leading numbers
 * and truth values. They also cover ASCII and Unicode case mapping, search-and-replace, splitting,
 * UTF-8 checks and percent encoding. The formatter scans the format once, parses each directive
 * with parseDirective and renders it with formatDirective. formatDirective hands numbers to
 * snprintf through printOne and pads text itself in formatText. Character classes here are plain
 * ASCII tests, independent of the C locale.
 */
#include "platform/foundation/NSString.h"

#include "platform/foundation/PercentEncoding.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

// ASCII only, unlike <cctype>, so results never depend on the locale or on negative char values.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Beyond this a width or precision is taken for a typo, not a request for megabytes.
constexpr int kLargestField = 9999;

struct Directive {
    std::string flags;
    std::string width;
    std::string precision; // with its leading '.', empty when absent
    // Kept as written; formatDirective only uses it to choose between int and long long.
    std::string length;
    char conversion = 0;
    size_t end = 0; // index just past the directive
};

// The directive starting at the '%' at `start`, or nothing when what follows is not one
// we know (it is then copied as written).
std::optional<Directive> parseDirective(std::string_view format, size_t start) {
    Directive directive;
    // Scanning starts after the '%'; flags, width, precision, length and conversion must come in
    // that order.
    size_t i = start + 1;
    auto digits = [&](std::string& into) {
        while (i < format.size() && isDigit(format[i])) {
            into += format[i++];
        }
        // The size test runs first, so stoi sees at most four digits. Example: "%12345d" has a
        // five-digit width, is refused and comes out literally.
        return into.size() <= 4 && (into.empty() || std::stoi(into) <= kLargestField);
    };
    while (i < format.size() &&
           std::string_view("-+ #0").find(format[i]) != std::string_view::npos) {
        directive.flags += format[i++];
    }
    if (!digits(directive.width)) {
        return std::nullopt;
    }
    if (i < format.size() && format[i] == '.') {
        ++i;
        std::string precision;
        if (!digits(precision)) {
            return std::nullopt;
        }
        // A bare '.' means precision zero, as in printf.
        directive.precision = "." + (precision.empty() ? std::string("0") : precision);
    }
    // Two-letter modifiers are tried before their one-letter prefixes, so "ll" is not read as "l".
    for (std::string_view modifier : {"hh", "h", "ll", "l", "q", "L", "z", "t", "j"}) {
        if (format.substr(i, modifier.size()) == modifier) {
            directive.length = modifier;
            i += modifier.size();
            break;
        }
    }
    // Anything else is not a directive. For example, in "%1$d" the width is 1 and '$' is no
    // conversion, so it is copied literally.
    if (i >= format.size() ||
        std::string_view("@sdiuxXocfFeEgG").find(format[i]) == std::string_view::npos) {
        return std::nullopt;
    }
    directive.conversion = format[i];
    directive.end = i + 1;
    return directive;
}

template <class T> std::string printOne(const std::string& spec, T value) {
    char small[128];
    // Most results fit the stack buffer; for a longer one, such as a width of 9999, snprintf's
    // return gives the full length for a second pass.
    int length = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (length < 0) {
        return "";
    }
    if (static_cast<size_t>(length) < sizeof small) {
        return std::string(small, static_cast<size_t>(length));
    }
    // Room for the terminating NUL, which the resize drops again.
    std::string large(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(large.data(), large.size(), spec.c_str(), value);
    large.resize(static_cast<size_t>(length));
    return large;
}

// %s and %@ pad and cut by hand, so text may hold any byte; a cut never splits a UTF-8
// sequence.
std::string formatText(const Directive& directive, std::string text) {
    if (!directive.precision.empty()) {
        // Precision counts bytes, cut back to a character boundary: "é" (two bytes) with "%.1s"
        // gives empty text.
        const auto limit = static_cast<size_t>(std::stoi(directive.precision.substr(1)));
        text.resize(NSString::prefixOfAtMostBytes(text, limit).size());
    }
    // Width counts bytes too; the '0' flag has no effect on text, which is always padded with
    // spaces.
    size_t width = directive.width.empty() ? 0 : static_cast<size_t>(std::stoi(directive.width));
    if (text.size() < width) {
        std::string padding(width - text.size(), ' ');
        bool left = directive.flags.find('-') != std::string::npos;
        text = left ? text + padding : padding + text;
    }
    return text;
}

std::string formatDirective(const Directive& directive, const NSFormatArgument* argument) {
    const std::string spec = "%" + directive.flags + directive.width + directive.precision;
    // Every modifier other than h and hh (l, ll, q, L, z, t, j) goes to snprintf as long long.
    const bool wide =
        !directive.length.empty() && directive.length != "h" && directive.length != "hh";
    switch (directive.conversion) {
    case '@':
    case 's':
        // A missing argument formats as empty text, 0 or 0.0, depending on the conversion.
        return formatText(directive, argument ? argument->textValue() : std::string());
    case 'c':
        return printOne(spec + "c", static_cast<int>(argument ? argument->integerValue() : 0));
    case 'd':
    case 'i': {
        int64_t value = argument ? argument->integerValue() : 0;
        if (wide) {
            return printOne(spec + "lld", static_cast<long long>(value));
        }
        // h and hh stay in the spec, so snprintf narrows the int itself.
        return printOne(spec + directive.length + "d", static_cast<int>(value));
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        uint64_t value = argument ? argument->unsignedValue() : 0;
        if (wide) {
            return printOne(spec + "ll" + directive.conversion,
                            static_cast<unsigned long long>(value));
        }
        return printOne(spec + directive.length + directive.conversion,
                        static_cast<unsigned>(value));
    }
    default:
        // f, F, e, E, g and G all print a double; any length modifier is dropped here.
        return printOne(spec + directive.conversion, argument ? argument->doubleValue() : 0.0);
    }
}

// The leading decimal number (sign, digits, fraction, exponent) after white space.
double leadingReal(const std::string& text) {
    // Same white-space and sign rules as integerValue; only the part after the sign goes to
    // from_chars.
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i++] == '-';
    }
    size_t start = i;
    size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i, ++mantissaDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i, ++mantissaDigits;
        }
    }
    // No digit before or after the point, as in ".", "-" or "abc", gives 0.
    if (mantissaDigits == 0) {
        return 0;
    }
    // The exponent is taken only if a digit follows, so "2e" and "2e+" parse as 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    double value = 0;
    // from_chars does not depend on the locale, so a comma never acts as the decimal point.
    auto result = std::from_chars(text.data() + start, text.data() + i, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond a double's range: saturate to infinity or zero as the platform does.
        std::string_view number(text.data() + start, i - start);
        size_t exponentMark = number.find_first_of("eE");
        bool negativeExponent =
            exponentMark != std::string_view::npos && number[exponentMark + 1] == '-';
        std::string_view whole = number.substr(0, number.find_first_of(".eE"));
        // Examples: "1e400" becomes infinity and "1e-400" becomes 0.
        bool tiny = negativeExponent || (exponentMark == std::string_view::npos &&
                                         whole.find_first_not_of('0') == std::string_view::npos);
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

} // namespace

std::string NSString::stringWithFormatArguments(std::string_view format,
                                                std::span<const NSFormatArgument> arguments) {
    std::string out;
    // Arguments are taken in order, one per directive; extra ones are ignored and missing ones
    // format as defaults.
    size_t nextArgument = 0;
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        // A doubled percent prints one and uses no argument.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        auto directive = parseDirective(format, i);
        if (!directive) {
            // An unrecognised directive copies only its '%'; the rest of it follows as ordinary
            // text.
            out += format[i++];
            continue;
        }
        const NSFormatArgument* argument =
            nextArgument < arguments.size() ? &arguments[nextArgument] : nullptr;
        ++nextArgument;
        out += formatDirective(*directive, argument);
        i = directive->end;
    }
    return out;
}

NSComparisonResult NSString::compareOptions(const std::string& a, const std::string& b,
                                            unsigned options) {
    // Case folding and digit handling are ASCII only; other bytes compare by unsigned value, which
    // keeps UTF-8 text in code point order.
    const bool caseless = options & NSCaseInsensitiveSearch;
    const bool numeric = options & NSNumericSearch;
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // Example: "file9" against "file10" compares the runs 9 and 10 as numbers, so it is
        // ascending, where a byte comparison would be descending.
        if (numeric && isDigit(a[i]) && isDigit(b[j])) {
            // Compare the runs as numbers of any length: without leading zeros, the longer
            // run is the larger number; of equal length, the first differing digit decides.
            while (i < a.size() && a[i] == '0') {
                ++i;
            }
            while (j < b.size() && b[j] == '0') {
                ++j;
            }
            size_t runA = i;
            size_t runB = j;
            while (runA < a.size() && isDigit(a[runA])) {
                ++runA;
            }
            while (runB < b.size() && isDigit(b[runB])) {
                ++runB;
            }
            // Leading zeros were skipped, so "007" and "7" give equal runs, compare the same, and
            // the scan goes on after them.
            if (runA - i != runB - j) {
                return runA - i < runB - j ? NSOrderedAscending : NSOrderedDescending;
            }
            int order = a.compare(i, runA - i, b, j, runB - j);
            if (order != 0) {
                return order < 0 ? NSOrderedAscending : NSOrderedDescending;
            }
            i = runA;
            j = runB;
            continue;
        }
        unsigned char x = static_cast<unsigned char>(caseless ? foldCase(a[i]) : a[i]);
        unsigned char y = static_cast<unsigned char>(caseless ? foldCase(b[j]) : b[j]);
        if (x != y) {
            return x < y ? NSOrderedAscending : NSOrderedDescending;
        }
        ++i;
        ++j;
    }
    bool aLeft = i < a.size();
    bool bLeft = j < b.size();
    // When one string runs out first, the shorter one orders first; only both ending together is
    // NSOrderedSame.
    if (aLeft == bLeft) {
        return NSOrderedSame;
    }
    return aLeft ? NSOrderedDescending : NSOrderedAscending;
}

int64_t NSString::integerValue(const std::string& text) {
    // Leading white space, one sign, then digits up to the first non-digit; no digits give 0.
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i++] == '-';
    }
    // Accumulated as a negative number, whose range holds INT64_MIN.
    int64_t value = 0;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    for (; i < text.size() && isDigit(text[i]); ++i) {
        int digit = text[i] - '0';
        // Checked before multiplying: value*10 - digit stays at or above kMin exactly when value
        // is not below (kMin + digit) / 10, whose division rounds toward zero. Overflow saturates
        // to the limit of the sign.
        if (value < (kMin + digit) / 10) {
            return negative ? kMin : std::numeric_limits<int64_t>::max();
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    // Example: "9223372036854775808" reaches kMin, which has no positive counterpart, and clamps
    // to the maximum; with a minus sign it is returned as kMin.
    return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

int NSString::intValue(const std::string& text) {
    int64_t value = integerValue(text);
    // Clamps the 64-bit result, so "3000000000" gives INT_MAX.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

float NSString::floatValue(const std::string& text) {
    return static_cast<float>(leadingReal(text));
}

double NSString::doubleValue(const std::string& text) {
    return leadingReal(text);
}

bool NSString::boolValue(const std::string& text) {
    // Example: "YES", "true" and "-007" are true; "0", "000", "no" and "" are false.
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    while (i < text.size() && text[i] == '0') {
        ++i;
    }
    return i < text.size() &&
           std::string_view("YyTt123456789").find(text[i]) != std::string_view::npos;
}

std::string NSString::stringByTrimmingWhitespaceAndNewlines(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    // Only the six ASCII white-space bytes are trimmed; non-ASCII spaces stay.
    while (first < last && isSpace(text[first])) {
        ++first;
    }
    while (last > first && isSpace(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

std::string NSString::uppercaseString(const std::string& text) {
    std::string out = text;
    // Bytes outside A-Z and a-z, including every byte of a multi-byte character, are copied
    // unchanged.
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string NSString::lowercaseString(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string NSString::lowercaseUnicodeString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Character by character, decoded here for speed. Text that is not plain well-formed
    // UTF-8 of at most three bytes a character, or that holds a letter whose lower case
    // depends on what surrounds it or is longer than one character (capital sigma at a
    // word's end, capital I with dot above), goes through GLib's rules for whole text,
    // which know those, after its bad bytes are replaced.
    bool whole = false;
    for (size_t i = 0; i < text.size() && !whole;) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
            ++i;
            continue;
        }
        // Lead bytes from 0xE0 announce three bytes, others two; four-byte forms are sent to the
        // whole-text path by the test below.
        const size_t length = byte >= 0xE0 ? 3 : 2;
        // Continuation bytes, overlong two-byte leads and sequences cut short by the end also take
        // the whole-text path.
        if (byte < 0xC2 || byte >= 0xF0 || i + length > text.size()) {
            whole = true;
            break;
        }
        gunichar c = byte & (length == 2 ? 0x1F : 0x0F);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = whole || (next & 0xC0) != 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong three-byte forms and surrogates take that path too, as do the two single code
        // points of the special letters named above.
        if (whole || c < (length == 2 ? 0x80u : 0x800u) || (c >= 0xD800 && c <= 0xDFFF) ||
            c == 0x130 || c == 0x3A3) {
            whole = true;
            break;
        }
        const gunichar lower = g_unichar_tolower(c);
        if (lower == c) {
            // An unchanged character keeps its original bytes.
            out.append(text.substr(i, length));
        } else {
            char encoded[8];
            out.append(encoded, static_cast<size_t>(g_unichar_to_utf8(lower, encoded)));
        }
        i += length;
    }
    if (whole) {
        // Restarts from the whole input and discards what the fast loop built; bad bytes are
        // replaced before GLib lowers the text.
        gchar* repaired = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        gchar* lowered = g_utf8_strdown(repaired, -1);
        out = lowered;
        g_free(lowered);
        g_free(repaired);
    }
    return out;
}

std::string NSString::stringByReplacingOccurrencesOfStringWithString(
    const std::string& text, const std::string& target, const std::string& replacement) {
    // An empty target would match everywhere, so the text is returned unchanged.
    if (target.empty()) {
        return text;
    }
    std::string out;
    size_t from = 0;
    // Matches are found left to right without overlap: replacing "aa" in "aaa" with "b" gives
    // "ba".
    for (size_t found; (found = text.find(target, from)) != std::string::npos;
         from = found + target.size()) {
        out.append(text, from, found - from);
        out += replacement;
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::vector<std::string> NSString::componentsSeparatedByString(const std::string& text,
                                                               const std::string& separator) {
    // An empty separator yields the whole text as one part.
    if (separator.empty()) {
        return {text};
    }
    std::vector<std::string> parts;
    size_t from = 0;
    // Adjacent or trailing separators give empty parts: "a,,b," splits into "a", "", "b", "".
    // Empty text gives one empty part.
    for (size_t found; (found = text.find(separator, from)) != std::string::npos;
         from = found + separator.size()) {
        parts.push_back(text.substr(from, found - from));
    }
    parts.push_back(text.substr(from));
    return parts;
}

std::string_view NSString::prefixOfAtMostBytes(std::string_view text, size_t maximum) {
    if (text.size() <= maximum) {
        return text;
    }
    size_t length = maximum;
    // text[maximum] exists since the text is longer. Stepping back over continuation bytes stops
    // at the start of a character, which is then left out. Example: "aé" cut to 2 bytes gives "a".
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    return text.substr(0, length);
}

bool NSString::isValidUTF8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length the lead byte announces, the bits it holds and the least code point
        // that needs that length, so overlong forms are refused.
        struct Form {
            unsigned char leadMask, leadBits, valueMask;
            size_t length;
            uint32_t least;
        };
        static constexpr Form kForms[] = {
            {0xE0, 0xC0, 0x1F, 2, 0x80},
            {0xF0, 0xE0, 0x0F, 3, 0x800},
            {0xF8, 0xF0, 0x07, 4, 0x10000},
        };
        const Form* form = nullptr;
        // The masks exclude one another, so at most one form matches; a stray continuation byte or
        // a lead from 0xF8 up matches none.
        for (const Form& candidate : kForms) {
            if ((lead & candidate.leadMask) == candidate.leadBits) {
                form = &candidate;
            }
        }
        if (!form) {
            return false;
        }
        size_t length = form->length;
        uint32_t codePoint = lead & form->valueMask;
        uint32_t least = form->least;
        // A sequence cut short by the end is invalid.
        if (bytes.size() - i < length) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Example: C0 80 decodes to 0, below the two-byte least of 0x80, and is refused as
        // overlong.
        if (codePoint < least || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string NSString::stringByAddingPercentEncodingForQueryValue(const std::string& text) {
    return PercentEncoding::escape(text, PercentEncoding::kQueryValueAllowed);
}

std::optional<std::string> NSString::stringByRemovingPercentEncoding(const std::string& text) {
    auto decoded = PercentEncoding::unescape(text);
    // Fails when the escapes do not decode or the decoded bytes are not valid UTF-8.
    if (!decoded || !isValidUTF8(*decoded)) {
        return std::nullopt;
    }
    return decoded;
}
