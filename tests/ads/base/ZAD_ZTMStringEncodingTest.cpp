/*
 * Exercises a configurable byte-to-text encoding whose alphabet size, a power of two up to 128
 * ASCII characters, sets how many bits each character carries. Shared factories for binary, hex,
 * RFC 4648 base32, base32hex, base64 and URL-safe base64, and Crockford base32 are checked against
 * known vectors in both directions. Decoding is checked to reject stray, non-ASCII and misplaced
 * characters and leftover non-zero bits unless characters are set to be ignored. Custom alphabets
 * must round-trip at each width with and without padding, and random text must either fail to
 * decode or give bytes that round-trip.
 */
#include "ads/base/ZAD_ZTMStringEncoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Encoding = std::shared_ptr<ZAD_ZTMStringEncoding>;
using Bytes = std::vector<uint8_t>;

// Copies the text's bytes unchanged, so strings holding escaped high bytes compare directly with
// what decode returns.
Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

struct Shared {
    const char* name;
    std::function<Encoding()> make;
};

// Factories rather than instances, so each test builds its own encoding and settings such as
// ignored characters cannot leak between tests.
const Shared kShared[] = {
    {"binary", ZAD_ZTMStringEncoding::binaryStringEncoding},
    {"hex", ZAD_ZTMStringEncoding::hexStringEncoding},
    {"base32", ZAD_ZTMStringEncoding::rfc4648Base32StringEncoding},
    {"base32hex", ZAD_ZTMStringEncoding::rfc4648Base32HexStringEncoding},
    {"crockford", ZAD_ZTMStringEncoding::crockfordBase32StringEncoding},
    {"base64", ZAD_ZTMStringEncoding::rfc4648Base64StringEncoding},
    {"base64url", ZAD_ZTMStringEncoding::rfc4648Base64WebsafeStringEncoding},
};

TEST(ZAD_ZTMStringEncodingTest, SharedEncodingsWriteRFC4648TestVectors) {
    struct Case {
        std::function<Encoding()> make;
        const char* input;
        const char* text;
    };
    using E = ZAD_ZTMStringEncoding;
    // Every vector is checked both ways, so well-padded and unpadded vectors also prove decoding.
    const Case cases[] = {
        {E::rfc4648Base64StringEncoding, "", ""},
        {E::rfc4648Base64StringEncoding, "f", "Zg=="},
        {E::rfc4648Base64StringEncoding, "fo", "Zm8="},
        {E::rfc4648Base64StringEncoding, "foo", "Zm9v"},
        {E::rfc4648Base64StringEncoding, "foob", "Zm9vYg=="},
        {E::rfc4648Base64StringEncoding, "fooba", "Zm9vYmE="},
        {E::rfc4648Base64StringEncoding, "foobar", "Zm9vYmFy"},
        {E::rfc4648Base32StringEncoding, "f", "MY======"},
        {E::rfc4648Base32StringEncoding, "fo", "MZXQ===="},
        {E::rfc4648Base32StringEncoding, "foo", "MZXW6==="},
        {E::rfc4648Base32StringEncoding, "foob", "MZXW6YQ="},
        {E::rfc4648Base32StringEncoding, "fooba", "MZXW6YTB"},
        {E::rfc4648Base32StringEncoding, "foobar", "MZXW6YTBOI======"},
        {E::rfc4648Base32HexStringEncoding, "f", "CO======"},
        {E::rfc4648Base32HexStringEncoding, "foobar", "CPNMUOJ1E8======"},
        {E::hexStringEncoding, "foobar", "666F6F626172"},
        {E::hexStringEncoding, "\xAB\xCD", "ABCD"},
        {E::binaryStringEncoding, "\x05\xA0", "0000010110100000"},
        {E::crockfordBase32StringEncoding, "foobar", "CSQPYRK1E8"},
        // The URL-safe alphabet differs in its last two characters only, and still pads.
        {E::rfc4648Base64StringEncoding, "\xFB\xFF", "+/8="},
        {E::rfc4648Base64WebsafeStringEncoding, "\xFB\xFF", "-_8="},
    };
    for (const auto& c : cases) {
        auto encoding = c.make();
        // The input is logged on failure so a broken vector can be found in the table.
        EXPECT_EQ(encoding->encodeString(c.input), c.text) << c.input;
        EXPECT_EQ(encoding->decode(c.text), bytesOf(c.input)) << c.text;
    }
}

TEST(ZAD_ZTMStringEncodingTest, DecodingIsStrictUnlessTold) {
    auto base64 = ZAD_ZTMStringEncoding::rfc4648Base64StringEncoding();
    auto hex = ZAD_ZTMStringEncoding::hexStringEncoding();
    auto crockford = ZAD_ZTMStringEncoding::crockfordBase32StringEncoding();
    struct Case {
        Encoding encoding;
        const char* text;
        std::optional<std::string> bytes; // nothing: no result
    };
    // Leftover bits must be zero: "Zg" gives 12 bits, 8 for "f" and 4 zero bits, while "h" is one
    // more than "g", so "Zh" leaves 4 bits ending in 1; likewise hex "ABC" leaves C's 4 bits over,
    // but "ABC0" fills two whole bytes.
    const Case cases[] = {
        {base64, "Zm8", "fo"},   // padding left off
        {base64, "Zm8==", "fo"}, // more padding than needed
        {base64, "Zg=", "f"},
        {base64, "Zh==", std::nullopt},  // "h" leaves bits that are not zero
        {base64, "Zm 8=", std::nullopt}, // a blank is not skipped unless asked
        {base64, "Zm=8", std::nullopt},  // data after padding
        {base64, "Zm9v!", std::nullopt},
        {base64, "Zm\xC3\xA9", std::nullopt}, // not ASCII
        {base64, "-_8=", std::nullopt},       // the URL-safe characters are not base64's
        {base64, "", ""},
        {hex, "abcd", "\xAB\xCD"}, // lower case reads as upper case
        {hex, "aBcD", "\xAB\xCD"},
        {hex, "ABC", std::nullopt}, // half a byte left over, not zero
        {hex, "ABC0", "\xAB\xC0"},
        {hex, "GG", std::nullopt},
        {crockford, "CSQPYRK1E8", "foobar"},
        {crockford, "csqpyrkie8", "foobar"},     // i reads as 1, lower case as upper
        {crockford, "CSQPYRKLE8", "foobar"},     // L reads as 1
        {crockford, "0o", std::string(1, '\0')}, // 0 and o both read as zero
        {crockford, "OO", std::string(1, '\0')},
        {crockford, "U", std::nullopt}, // no synonym for U
    };
    for (const auto& c : cases) {
        auto decoded = c.encoding->decode(c.text);
        if (!c.bytes) {
            EXPECT_EQ(decoded, std::nullopt) << c.text;
        } else {
            EXPECT_EQ(decoded, bytesOf(*c.bytes)) << c.text;
        }
    }
}

TEST(ZAD_ZTMStringEncodingTest, SkippedCharactersAndOwnPadding) {
    auto base64 = ZAD_ZTMStringEncoding::rfc4648Base64StringEncoding();
    // Once these characters are ignored, decode skips them anywhere, as the newline in the middle
    // and the trailing blank show.
    base64->ignoreCharacters(" \n");
    EXPECT_EQ(base64->decode("Zm9v\nYmFy "), bytesOf("foobar"));

    // An alphabet built from a bare string starts without padding; "f" is 8 bits, which at 5 bits
    // a character needs 2 characters, "CO".
    auto unpadded =
        ZAD_ZTMStringEncoding::stringEncodingWithString("0123456789ABCDEFGHIJKLMNOPQRSTUV");
    ASSERT_TRUE(unpadded);
    EXPECT_FALSE(unpadded->doPad());
    EXPECT_EQ(unpadded->encodeString("f"), "CO");
    unpadded->setPaddingChar('*');
    unpadded->setDoPad(true);
    // With padding on, the output fills a whole group of 8 characters for a 32-character alphabet:
    // 2 data characters and 6 of the chosen padding character.
    EXPECT_EQ(unpadded->encodeString("f"), "CO******");
    // Decoding accepts fewer padding characters than a whole group.
    EXPECT_EQ(unpadded->decode("CO**"), bytesOf("f"));
}

TEST(ZAD_ZTMStringEncodingTest, AlphabetsMustBeASCIIPowersOfTwoWithoutRepeats) {
    struct Case {
        std::string alphabet;
        bool valid;
    };
    std::string ascii128;
    for (int c = 0; c < 128; ++c) {
        ascii128 += static_cast<char>(c);
    }
    // Valid sizes are powers of two from 2 to 128 with no repeated character and only ASCII; one
    // character, three, a repeat, 129 characters or a multi-byte character each fail.
    const Case cases[] = {
        {"01", true},
        {"0123", true},
        {ascii128, true},
        {"", false},
        {"0", false},
        {"012", false},
        {"0120", false},
        {ascii128 + "!", false},
        {"0\xC3\xA9"
         "1",
         false}, // four bytes, but not ASCII
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZAD_ZTMStringEncoding::initWithString(c.alphabet) != nullptr, c.valid)
            << c.alphabet.size() << " characters";
    }
    // The description names the base by the alphabet size, 16 for hex.
    EXPECT_EQ(ZAD_ZTMStringEncoding::hexStringEncoding()->description(),
              "<Base16 StringEncoder: 0123456789ABCDEF>");
    EXPECT_EQ(ZAD_ZTMStringEncoding::initWithString(ascii128)->description(),
              "<Base128 StringEncoder: " + ascii128 + ">");
}

TEST(ZAD_ZTMStringEncodingTest, EveryWidthRoundTripsAndPadsToWholeGroups) {
    // Alphabets of every size the encoding takes, and the group a padded text fills.
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string alphabet128;
    for (int c = 0; c < 128; ++c) {
        alphabet128 += static_cast<char>(c);
    }
    struct Width {
        std::string alphabet;
        size_t group;
    };
    // The group is the fewest characters holding a whole number of bytes: at 3 bits a character, 8
    // carry 24 bits or 3 bytes; at 6 bits, 4 carry 3 bytes; at 4 bits, 2 carry 1 byte; at 7 bits,
    // 8 carry 7 bytes.
    const Width widths[] = {
        {"01", 8},
        {"0123", 4},
        {"01234567", 8},
        {std::string(letters, 16), 2},
        {std::string(letters, 32), 8},
        {letters, 4},
        {alphabet128, 8},
    };
    // A fixed seed makes the random bytes the same on every run, so a failure can be reproduced.
    std::mt19937 random(11);
    for (const auto& width : widths) {
        auto encoding = ZAD_ZTMStringEncoding::initWithString(width.alphabet);
        ASSERT_TRUE(encoding) << width.alphabet.size();
        // The full ASCII alphabet leaves no character to pad with.
        if (width.alphabet.size() < 128) {
            encoding->setPaddingChar('=');
        }
        // Lengths 0 through 19 cover every remainder against each group's byte count, including
        // the empty input.
        for (size_t length = 0; length < 20; ++length) {
            Bytes bytes(length);
            for (auto& byte : bytes) {
                byte = static_cast<uint8_t>(random());
            }
            encoding->setDoPad(false);
            std::string text = encoding->encode(bytes);
            EXPECT_EQ(encoding->decode(text), bytes) << width.alphabet.size() << "/" << length;
            if (width.alphabet.size() < 128) {
                encoding->setDoPad(true);
                std::string padded = encoding->encode(bytes);
                EXPECT_EQ(padded.size() % width.group, 0u) << width.alphabet.size();
                // Padding only appends: the unpadded text is a prefix of the padded one.
                EXPECT_EQ(padded.substr(0, text.size()), text);
                EXPECT_EQ(encoding->decode(padded), bytes);
            }
        }
    }
}

TEST(ZAD_ZTMStringEncodingTest, TextResultsMustBeUTF8) {
    auto base64 = ZAD_ZTMStringEncoding::rfc4648Base64StringEncoding();
    EXPECT_EQ(base64->stringByDecoding(base64->encodeString("caf\xC3\xA9")), "caf\xC3\xA9");
    // A lone 0xC3 byte begins a two-byte UTF-8 sequence that never finishes, so no text result is
    // given.
    EXPECT_EQ(base64->stringByDecoding(base64->encode({0xC3})), std::nullopt);
    // A character outside the alphabet fails decoding, which also shows up here as no string.
    EXPECT_EQ(base64->stringByDecoding("*"), std::nullopt);
}

// Damaged or hostile text never crashes a decoder; whatever one accepts is a faithful
// reading: encoding it again and decoding gives the same bytes.
TEST(ZAD_ZTMStringEncodingTest, DecodersSurviveArbitraryText) {
    // The pool mixes the shared alphabets' characters with padding, whitespace, non-ASCII bytes
    // and Crockford's look-alike letters; one character in four is instead any byte value.
    std::mt19937 random(2026);
    const std::string pool = "AZaz09+/-_=\n #\x7F\x80\xFF\xC3\xA9oOiIlL";
    for (const auto& shared : kShared) {
        auto encoding = shared.make();
        int accepted = 0;
        for (int round = 0; round < 2000; ++round) {
            // Lengths run from 0 to 23, so the empty text is tried too.
            std::string text(random() % 24, ' ');
            for (auto& c : text) {
                c = random() % 4 == 0 ? static_cast<char>(random() % 256)
                                      : pool[random() % pool.size()];
            }
            auto bytes = encoding->decode(text);
            if (bytes) {
                ++accepted;
                // Accepted bytes are encoded again and decoded, and must come back unchanged.
                EXPECT_EQ(encoding->decode(encoding->encode(*bytes)), bytes) << shared.name;
            }
            (void)encoding->stringByDecoding(text);
        }
        // Guards against the generator never producing decodable text, which would leave the
        // round-trip check above untested.
        EXPECT_GT(accepted, 0) << shared.name << ": the fuzzing reached no valid text";
    }
}

} // namespace
