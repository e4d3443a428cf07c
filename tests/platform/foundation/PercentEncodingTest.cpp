#include "platform/foundation/PercentEncoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace std::string_literals;

TEST(PercentEncodingTest, EscapesAllButTheUnreservedAndTheAllowed) {
    const struct {
        std::string bytes;
        std::string_view allowed;
        std::string escaped;
    } cases[] = {
        {"aZ09-._~", PercentEncoding::kQueryValueAllowed, "aZ09-._~"},
        {"a b&c=d/e?f#g+h%", PercentEncoding::kQueryValueAllowed,
         "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25"},
        {"/a b/c&d=e:f@g?h#i", PercentEncoding::kPathAllowed, "/a%20b/c&d=e:f@g%3Fh%23i"},
        // UTF-8 goes byte by byte, in upper-case digits.
        {"caf\xC3\xA9", PercentEncoding::kQueryValueAllowed, "caf%C3%A9"},
        // A zero byte is escaped too, and what follows it kept.
        {"a\0b\0"s, PercentEncoding::kQueryValueAllowed, "a%00b%00"},
        {"", PercentEncoding::kPathAllowed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(PercentEncoding::escape(c.bytes, c.allowed), c.escaped);
    }
}

TEST(PercentEncodingTest, UnescapesOnlyWholeEscapes) {
    const struct {
        std::string text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"a%20b%2fc+d", "a b/c+d"},
        {"%C3%a9", "\xC3\xA9"},
        // Bytes that are no UTF-8, and a zero byte, are what the escapes say.
        {"%FF%00x", "\xFF\0x"s},
        {"", ""},
        {"%", std::nullopt},
        {"a%2", std::nullopt},
        {"%zz", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PercentEncoding::unescape(c.text), c.bytes);
    }
}

} // namespace
