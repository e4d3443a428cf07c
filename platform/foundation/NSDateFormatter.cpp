#include "platform/foundation/NSDateFormatter.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <cctype>
#include <vector>

namespace {

using Formatter = std::unique_ptr<UDateFormat, decltype(&udat_close)>;
using Calendar = std::unique_ptr<UCalendar, decltype(&ucal_close)>;

// ICU's strings are UTF-16; nothing when the text is no UTF-8.
std::optional<std::u16string> utf16(const std::string& text) {
    std::u16string out(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string utf8(const std::u16string& text) {
    std::string out(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

// English names, GMT, lenient about blanks only; a two-digit year in 1970 to 2069.
Formatter openFormatter(const std::u16string& pattern) {
    static const std::u16string kZone = u"GMT";
    UErrorCode status = U_ZERO_ERROR;
    Formatter made(udat_open(UDAT_PATTERN, UDAT_PATTERN, "en_US_POSIX", kZone.data(),
                             static_cast<int32_t>(kZone.size()), pattern.data(),
                             static_cast<int32_t>(pattern.size()), &status),
                   &udat_close);
    if (U_FAILURE(status)) {
        return {nullptr, &udat_close};
    }
    // Not lenient leaves ICU taking a long weekday for a short one and matching literals in
    // part ("06-Nov-94" as "dd MMM yyyy", the year 94): only blanks stay lenient.
    udat_setLenient(made.get(), false);
    udat_setBooleanAttribute(made.get(), UDAT_PARSE_ALLOW_WHITESPACE, true, &status);
    udat_setBooleanAttribute(made.get(), UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, &status);
    udat_setBooleanAttribute(made.get(), UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH, false, &status);
    udat_set2DigitYearStart(made.get(), 0.0, &status);
    return U_SUCCESS(status) ? std::move(made) : Formatter(nullptr, &udat_close);
}

// Reads as much of the text as the formatter's pattern matches, from `at`, into the
// calendar, and moves `at` to where it stopped; false (and `at` kept) when it fails.
bool parseInto(const UDateFormat* formatter, UCalendar* calendar, const std::u16string& text,
               int32_t* at) {
    UErrorCode status = U_ZERO_ERROR;
    udat_parseCalendar(formatter, calendar, text.data(), static_cast<int32_t>(text.size()), at,
                       &status);
    return U_SUCCESS(status);
}

} // namespace

struct NSDateFormatter::Pattern {
    // A stretch of the pattern read on its own: the first from the pattern's start, each
    // other from a zone field on. ICU reads more zone forms than the pattern allows, so
    // where a zone's text starts it is checked before ICU reads on; one pass over the text.
    struct Piece {
        enum class Zone { None, Named, ISO }; // ISO: ZZZZZ; Named: z
        Zone zone = Zone::None;
        Formatter formatter{nullptr, &udat_close};
    };

    // The whole pattern, which writes dates.
    Formatter formatter{nullptr, &udat_close};
    std::vector<Piece> pieces;
    // What a text is read into: cleared before each reading.
    Calendar calendar{nullptr, &ucal_close};

    // The pattern made into ICU's formatter; nothing when it holds a letter we do not know
    // or an open quote.
    static std::optional<Pattern> compile(const std::string& format) {
        static const std::string kKnown = "EdMyHmszZ";
        Pattern made;
        // Where each piece starts in the format, with the zone it starts with.
        std::vector<std::pair<size_t, Piece::Zone>> starts{{0, Piece::Zone::None}};
        size_t at = 0;
        while (at < format.size()) {
            const char c = format[at];
            if (c == '\'') {
                const size_t close = format.find('\'', at + 1);
                if (close == std::string::npos) {
                    return std::nullopt;
                }
                at = close + 1;
            } else if (std::isalpha(static_cast<unsigned char>(c))) {
                size_t end = at;
                while (end < format.size() && format[end] == c) {
                    ++end;
                }
                if (kKnown.find(c) == std::string::npos) {
                    return std::nullopt;
                }
                if (c == 'z' || (c == 'Z' && end - at >= 5)) {
                    const auto zone = c == 'z' ? Piece::Zone::Named : Piece::Zone::ISO;
                    if (at == 0) {
                        starts.front().second = zone;
                    } else {
                        starts.emplace_back(at, zone);
                    }
                }
                at = end;
            } else {
                ++at;
            }
        }
        const auto pattern = utf16(format);
        if (!pattern || !(made.formatter = openFormatter(*pattern))) {
            return std::nullopt;
        }
        for (size_t i = 0; i < starts.size(); ++i) {
            const size_t end = i + 1 < starts.size() ? starts[i + 1].first : format.size();
            const auto piece = utf16(format.substr(starts[i].first, end - starts[i].first));
            Piece next{starts[i].second,
                       piece ? openFormatter(*piece) : Formatter(nullptr, &udat_close)};
            if (!next.formatter) {
                return std::nullopt;
            }
            made.pieces.push_back(std::move(next));
        }
        UErrorCode status = U_ZERO_ERROR;
        made.calendar.reset(ucal_clone(udat_getCalendar(made.formatter.get()), &status));
        if (U_FAILURE(status)) {
            return std::nullopt;
        }
        return made;
    }

    std::optional<NSDate> read(const std::u16string& text) {
        ucal_clear(calendar.get());
        int32_t at = 0;
        for (const auto& piece : pieces) {
            // ICU stops before the blanks a piece ends with; no zone starts with one.
            while (piece.zone != Piece::Zone::None && at < static_cast<int32_t>(text.size()) &&
                   text[static_cast<size_t>(at)] == u' ') {
                ++at;
            }
            if (!zoneTextAllowed(piece.zone,
                                 std::u16string_view(text).substr(static_cast<size_t>(at))) ||
                !parseInto(piece.formatter.get(), calendar.get(), text, &at)) {
                return std::nullopt;
            }
        }
        if (at != static_cast<int32_t>(text.size())) {
            return std::nullopt;
        }
        UErrorCode status = U_ZERO_ERROR;
        const UDate milliseconds = ucal_getMillis(calendar.get(), &status);
        if (U_FAILURE(status)) {
            return std::nullopt;
        }
        return NSDate::dateWithTimeIntervalSince1970(milliseconds / 1000);
    }

    std::string write(const NSDate& date) const {
        std::u16string text(64, u'\0');
        for (int attempt = 0; attempt < 2; ++attempt) {
            UErrorCode status = U_ZERO_ERROR;
            const int32_t length =
                udat_format(formatter.get(), date.timeIntervalSince1970() * 1000, text.data(),
                            static_cast<int32_t>(text.size()), nullptr, &status);
            if (status != U_BUFFER_OVERFLOW_ERROR) {
                text.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
                return utf8(text);
            }
            text.assign(static_cast<size_t>(length), u'\0');
        }
        return {};
    }

    // Whether the text a piece starts with is a zone the pattern allows: "GMT" or "UTC" for
    // z, "Z" or "+HH:MM" for ZZZZZ (ICU also takes "PST", "+0100" or "+01").
    static bool zoneTextAllowed(Piece::Zone zone, std::u16string_view rest) {
        if (zone == Piece::Zone::None) {
            return true;
        }
        if (zone == Piece::Zone::Named) {
            return rest.starts_with(u"GMT") || rest.starts_with(u"UTC");
        }
        if (rest.starts_with(u"Z")) {
            return true;
        }
        static constexpr std::u16string_view kShape = u"+00:00"; // 0: any digit
        if (rest.size() < kShape.size() || (rest[0] != u'+' && rest[0] != u'-')) {
            return false;
        }
        for (size_t i = 1; i < kShape.size(); ++i) {
            const bool digit = rest[i] >= u'0' && rest[i] <= u'9';
            if (kShape[i] == u':' ? rest[i] != u':' : !digit) {
                return false;
            }
        }
        return true;
    }
};

NSDateFormatter::NSDateFormatter() = default;
NSDateFormatter::~NSDateFormatter() = default;

void NSDateFormatter::setDateFormat(std::string format) {
    auto compiled = Pattern::compile(format);
    pattern_ = compiled ? std::make_unique<Locked<Pattern>>(std::move(*compiled)) : nullptr;
}

std::optional<NSDate> NSDateFormatter::dateFromString(const std::string& text) const {
    const auto wide = utf16(text);
    if (!pattern_ || !wide) {
        return std::nullopt;
    }
    return pattern_->withLock([&](Pattern& pattern) { return pattern.read(*wide); });
}

std::string NSDateFormatter::stringFromDate(const NSDate& date) const {
    if (!pattern_) {
        return {};
    }
    return pattern_->withLock([&](const Pattern& pattern) { return pattern.write(date); });
}
