/*
 * Tests NSString's static helpers. It covers printf-like formatting, where %@ prints objects and
 * plain values, comparison with numeric and case options, and parsing of leading numbers and
 * booleans. It also covers trimming, case mapping, replacing and splitting, UTF-8 checking and
 * cutting, and percent decoding. Most tests are tables of inputs and expected outputs, checked in
 * a loop that prints the input when a case fails. Thing gives %@ an NSObject with a fixed
 * description, so the test can show that an object passed by value, through a shared_ptr, or as a
 * null shared_ptr is each printed predictably.
 */
#include "platform/foundation/NSString.h"

#include "platform/base/NSObject.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

class Thing : public NSObject {
    NS_OBJECT(Thing)
public:
    // This is the text %@ prints for a Thing, whether it is passed by value or through a
    // shared_ptr.
    std::string description() const override { return "<Thing 7>"; }
};

TEST(NSStringFormatTest, DirectivesFormatAsPrintfDoes) {
    auto thing = std::make_shared<Thing>();
    // A null shared_ptr, which %@ prints as (null).
    std::shared_ptr<Thing> none;
    struct Case {
        std::string got;
        std::string expected;
    };
    // Each result is computed when the table is built and compared in the loop. -1 through %x and
    // %lx shows the width follows the length modifier: 8 hex digits, then 16. %@ on a PlistValue
    // array gives the indented, parenthesised form, and %d on true and false gives 1 and 0.
    const Case cases[] = {
        {NSString::stringWithFormat("%d|%i|%5d|%-4d|%04d", 42, -7, 3, 9, 12),
         "42|-7|    3|9   |0012"},
        {NSString::stringWithFormat("%ld %lld %lu %llu", 1L, -2LL, 3UL, 18446744073709551615ULL),
         "1 -2 3 18446744073709551615"},
        {NSString::stringWithFormat("%u %x %X %#x %o", 7u, 255, 255, 255, 8), "7 ff FF 0xff 10"},
        {NSString::stringWithFormat("%x %lx", -1, -1L), "ffffffff ffffffffffffffff"},
        {NSString::stringWithFormat("%f %.2f %8.3f %e %g", 1.5, 2.345, 3.14159, 1000.0, 0.0001),
         "1.500000 2.35    3.142 1.000000e+03 0.0001"},
        {NSString::stringWithFormat("%+.1f", 2.0f), "+2.0"},
        {NSString::stringWithFormat("%s and %@", "text", std::string("more")), "text and more"},
        {NSString::stringWithFormat("%@ %@ %@", *thing, thing, none), "<Thing 7> <Thing 7> (null)"},
        {NSString::stringWithFormat("%c%c", 'o', 'k'), "ok"},
        {NSString::stringWithFormat("%d%%", 50), "50%"},
        {NSString::stringWithFormat("[%6s][%-6@][%.2s]", "ab", "cd", "xyz"),
         "[    ab][cd    ][xy]"},
        {NSString::stringWithFormat("%d %d", true, false), "1 0"},
        {NSString::stringWithFormat("%@", PlistValue(PlistValue::Array{1, "a b"})),
         "(\n    1,\n    \"a b\"\n)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(NSStringFormatTest, NumbersAsObjectsUseTheShortestExactForm) {
    // %@ on a double prints the shortest text that reads back to the same value: 1.0 prints as 1,
    // and 0.1 as 0.1 rather than 0.100000.
    EXPECT_EQ(NSString::stringWithFormat("%@ %@ %@ %@", 0.5, 1.0, 0.1, -2.25), "0.5 1 0.1 -2.25");
    // 1e16 is still written out in digits, 1e20 switches to exponent form, and
    // 123456789012345680.0 needs 17 significant digits to be exact.
    EXPECT_EQ(NSString::stringWithFormat("%@ %@ %@", 1e16, 1e20, 123456789012345680.0),
              "10000000000000000 1e+20 1.2345678901234568e+17");
    EXPECT_EQ(NSString::stringWithFormat("%@ %@", 1e-5, 1.0 / 3), "1e-05 0.3333333333333333");
    // Integers of any width print plainly through %@.
    EXPECT_EQ(NSString::stringWithFormat("%@ %@ %@", 42, -42L, uint64_t{7}), "42 -42 7");
}

TEST(NSStringFormatTest, MismatchedArgumentsNeverReadPastTheList) {
    // Missing arguments: nothing for text, zero for numbers.
    EXPECT_EQ(NSString::stringWithFormat("a%@b%sc%dd%.1fe%x"), "abc0d0.0e0");
    EXPECT_EQ(NSString::stringWithFormat("%@ %@", "one"), "one ");
    // Extra arguments are ignored.
    EXPECT_EQ(NSString::stringWithFormat("%d", 1, 2, "three"), "1");
    // A number directive given text reads the text's leading number.
    EXPECT_EQ(NSString::stringWithFormat("%d|%.1f|%d", "12abc", " 2.5x", "abc"), "12|2.5|0");
    // Unknown or incomplete directives are copied as written.
    EXPECT_EQ(NSString::stringWithFormat("%y %k 100%", 1), "%y %k 100%");
    EXPECT_EQ(NSString::stringWithFormat("%5", 1), "%5");
    // A width given by * and a width of 99999 are both copied as written, and the arguments 1 and
    // 2 go unused.
    EXPECT_EQ(NSString::stringWithFormat("%*d|%99999d", 1, 2), "%*d|%99999d");
}

TEST(NSStringFormatTest, LongResultsAreNotCut) {
    std::string text(1000, 'x');
    EXPECT_EQ(NSString::stringWithFormat("%@", text), text);
    // The width alone decides the length: 299 spaces, then the 1.
    EXPECT_EQ(NSString::stringWithFormat("%300d", 1).size(), 300u);
    // %.0f of 1e300 has 301 digits, and all of them must be kept.
    EXPECT_EQ(NSString::stringWithFormat("%.0f", 1e300).size(), 301u);
}

TEST(NSStringCompareTest, NumericAndCaseOptions) {
    struct Case {
        const char* a;
        const char* b;
        unsigned options;
        NSComparisonResult expected;
    };
    // With NSNumericSearch, digit runs compare by value, so 1.10 follows 1.9 and 007 equals 7,
    // even for 24-digit runs beyond int64. Without it, 2 sorts after 10 byte by byte, and a after
    // B because lower-case codes are larger. The first byte of é, 0xC3, is above z.
    const Case cases[] = {
        {"1.10", "1.9", NSNumericSearch, NSOrderedDescending},
        {"1.9", "1.10", NSNumericSearch, NSOrderedAscending},
        {"2", "10", NSNumericSearch, NSOrderedAscending},
        {"1.0", "1.0", NSNumericSearch, NSOrderedSame},
        {"", "1", NSNumericSearch, NSOrderedAscending},
        {"1", "", NSNumericSearch, NSOrderedDescending},
        {"007", "7", NSNumericSearch, NSOrderedSame},
        {"v99999999999999999999999", "v100000000000000000000000", NSNumericSearch,
         NSOrderedAscending},
        {"1.2", "1.2.1", NSNumericSearch, NSOrderedAscending},
        {"2", "10", 0, NSOrderedDescending},
        {"a", "B", 0, NSOrderedDescending},
        {"a", "B", NSCaseInsensitiveSearch, NSOrderedAscending},
        {"ABC", "abc", NSCaseInsensitiveSearch | NSNumericSearch, NSOrderedSame},
        {"abc", "abd", NSLiteralSearch, NSOrderedAscending},
        {"\xC3\xA9", "z", 0, NSOrderedDescending},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSString::compareOptions(c.a, c.b, c.options), c.expected)
            << c.a << " vs " << c.b << " options " << c.options;
    }
}

TEST(NSStringValueTest, LeadingNumbers) {
    struct Case {
        const char* text;
        int64_t integer;
        double real;
        bool boolean;
    };
    // The integer reading stops at a point or an e, so +3.75 gives 3 and 1e3 gives 1, while
    // doubleValue takes the fraction and exponent. The boolean does not follow the number: -0y is
    // true though its number is 0, and .5 is false though its number is 0.5. Integers out of range
    // clamp to INT64_MAX or INT64_MIN, while doubleValue keeps 1e20.
    const Case cases[] = {
        {"42", 42, 42, true},
        {"  -17abc", -17, -17, true},
        {"+3.75", 3, 3.75, true},
        {"9.3.5", 9, 9.3, true},
        {"10.0", 10, 10, true},
        {"abc", 0, 0, false},
        {"", 0, 0, false},
        {".5", 0, 0.5, false},
        {"1e3", 1, 1000, true},
        {"2e", 2, 2, true},
        {"0", 0, 0, false},
        {"  000042", 42, 42, true},
        {"YES", 0, 0, true},
        {"no", 0, 0, false},
        {"true", 0, 0, true},
        {"-0y", 0, 0, true},
        {"99999999999999999999", INT64_MAX, 1e20, true},
        {"-99999999999999999999", INT64_MIN, -1e20, true},
        {"-9223372036854775808", INT64_MIN, -9223372036854775808.0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSString::integerValue(c.text), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(NSString::doubleValue(c.text), c.real) << c.text;
        EXPECT_EQ(NSString::boolValue(c.text), c.boolean) << c.text;
    }
    // Reading stops at the second point, so the result equals the float 9.3f exactly.
    EXPECT_EQ(NSString::floatValue("9.3.5"), 9.3f);
    // intValue clamps to the int range rather than wrapping.
    EXPECT_EQ(NSString::intValue("99999999999"), INT_MAX);
    EXPECT_EQ(NSString::intValue("-99999999999"), INT_MIN);
    // 1e999 overflows to infinity, and 1e-999 underflows to zero.
    EXPECT_TRUE(std::isinf(NSString::doubleValue("1e999")));
    EXPECT_EQ(NSString::doubleValue("1e-999"), 0.0);
}

TEST(NSStringTransformTest, TrimReplaceSplitUppercase) {
    EXPECT_EQ(NSString::stringByTrimmingWhitespaceAndNewlines(" \t\n a b \r\n"), "a b");
    EXPECT_EQ(NSString::stringByTrimmingWhitespaceAndNewlines(" \n "), "");
    // Only ASCII letters change case here; é and É pass through as their bytes.
    EXPECT_EQ(NSString::uppercaseString("abc-\xC3\xA9z"), "ABC-\xC3\xA9Z");
    EXPECT_EQ(NSString::lowercaseString("ABC-\xC3\x89Z"), "abc-\xC3\x89z");
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfStringWithString("aXbXXc", "X", "--"),
              "a--b----c");
    // Matches are found left to right without overlap: in aaa the first aa becomes b and the last
    // a stays.
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfStringWithString("aaa", "aa", "b"), "ba");
    // An empty search string leaves the text as it was.
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfStringWithString("abc", "", "x"), "abc");
    using Parts = std::vector<std::string>;
    EXPECT_EQ(NSString::componentsSeparatedByString("a,b,,c", ","), (Parts{"a", "b", "", "c"}));
    EXPECT_EQ(NSString::componentsSeparatedByString(",a,", ","), (Parts{"", "a", ""}));
    // Splitting empty text gives one empty part, not none.
    EXPECT_EQ(NSString::componentsSeparatedByString("", ","), (Parts{""}));
    EXPECT_EQ(NSString::componentsSeparatedByString("a::b", "::"), (Parts{"a", "b"}));
}

TEST(NSStringTransformTest, UnicodeLowercaseCoversEveryScriptAndItsSpecialCases) {
    // Each pair is a text and its expected lower case. Full-width Latin letters lower to their
    // full-width forms, and 東京 has no case.
    const std::pair<std::string, std::string> cases[] = {
        {"Hello World 42", "hello world 42"},
        {"ÉCOLE Straße ÄÖÜ", "école straße äöü"},
        {"ЖУРНАЛ Ωμέγα", "журнал ωμέγα"},
        {"ＡＢＣ 東京", "ａｂｃ 東京"},
        // Characters of four bytes lower-case too (Deseret).
        {"\U00010400x", "\U00010428x"},
        // Capital I with dot above becomes i and a combining dot; capital sigma is final
        // at a word's end.
        {"İSTANBUL", "i\u0307stanbul"},
        {"ΟΔΟΣ ΟΔΟΣ", "οδος οδος"},
        // Bytes that are not UTF-8 become U+FFFD; the rest is still lowered.
        {"A\xFF\xC3"
         "B",
         "a\uFFFD\uFFFDb"},
        {"\xE0\x80\x80"
         "Z",
         "\uFFFD\uFFFD\uFFFDz"},
        {"", ""},
    };
    for (const auto& [text, lowered] : cases) {
        EXPECT_EQ(NSString::lowercaseUnicodeString(text), lowered) << text;
    }
}

TEST(NSStringEncodingTest, UTF8CheckRefusesWhatNoTextCanHold) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The NUL case passes its length, 10, because a plain literal would stop at the zero; an
    // embedded NUL is still valid UTF-8.
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {std::string("nul\0inside", 10), true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true}, // 2, 3 and 4 bytes
        {"\xF4\x8F\xBF\xBF", true},                          // U+10FFFF
        {"\xFF", false},
        {"\x80", false}, // a continuation without a lead
        {"\xC3", false}, // cut short
        {"\xE2\x82", false},
        {"\xC3\x28", false}, // lead without a continuation
        {"\xC0\xAF", false}, // overlong "/"
        {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xF4\x90\x80\x80", false},     // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", false}, // five-byte form
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSString::isValidUTF8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
    }
}

TEST(NSStringEncodingTest, AByteLimitedPrefixNeverEndsInsideACharacter) {
    const std::string text = "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a b é € 😀
    struct Case {
        size_t maximum;
        std::string prefix;
    };
    // A cut that lands inside a character backs up to that character's first byte, so 3 keeps ab
    // and 6 keeps ab é.
    const Case cases[] = {
        {0, ""},
        {2, "ab"},
        {3, "ab"}, // inside é
        {4, "ab\xC3\xA9"},
        {6, "ab\xC3\xA9"}, // inside €
        {7, "ab\xC3\xA9\xE2\x82\xAC"},
        {10, "ab\xC3\xA9\xE2\x82\xAC"}, // inside the emoji
        {11, text},
        {100, text},
    };
    for (const auto& c : cases) {
        const std::string_view prefix = NSString::prefixOfAtMostBytes(text, c.maximum);
        EXPECT_EQ(prefix, c.prefix) << c.maximum;
        EXPECT_TRUE(NSString::isValidUTF8(prefix)) << c.maximum;
    }
    // Bytes that are not UTF-8 at all are cut where asked once no lead byte is found.
    EXPECT_EQ(NSString::prefixOfAtMostBytes("\x80\x80\x80", 2), "");
    // \x80 is a continuation byte, so the cut backs up to nothing, while \xFF is not one, so the
    // cut stays at 2.
    EXPECT_EQ(NSString::prefixOfAtMostBytes("\xFF\xFF\xFF", 2), "\xFF\xFF");
}

TEST(NSStringEncodingTest, PercentDecodingRefusesMalformedEscapesAndNonText) {
    struct Case {
        const char* text;
        std::optional<std::string> decoded;
    };
    // Plus stays a plus, hex digits may be either case, and %00 gives a NUL byte. The result must
    // be valid UTF-8, so %FF and a lone %C3 decode to nothing at all.
    const Case cases[] = {
        {"a%20b", "a b"},
        {"a+b", "a+b"},
        {"%e2%82%AC", "\xE2\x82\xAC"},
        {"100%25", "100%"},
        {"%00", std::string(1, '\0')},
        {"", ""},
        {"%", std::nullopt},
        {"%2", std::nullopt},
        {"%zz", std::nullopt},
        {"%2g", std::nullopt},
        {"%FF", std::nullopt}, // a byte that is no text
        {"%C3", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSString::stringByRemovingPercentEncoding(c.text), c.decoded) << c.text;
    }
}

} // namespace
