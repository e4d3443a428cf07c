#include "ads/base/ZADMurmurHash3.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Published vectors of the algorithm: every tail length (0 to 3 bytes past the blocks),
// a seed, and bytes above 0x7F (which a signed read of the tail would get wrong).
TEST(ZADMurmurHash3Test, MatchesThePublishedVectors) {
    struct Case {
        std::string bytes;
        uint32_t seed;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"", 0xFFFFFFFF, 0x81F16F39},
        {std::string("\xFF\xFF\xFF\xFF", 4), 0, 0x76293B50},
        {std::string("\x21\x43\x65\x87", 4), 0, 0xF55B516B},
        {std::string("\x21\x43\x65", 3), 0, 0x7E4A8634},
        {std::string("\x21\x43", 2), 0, 0xA0F7B07A},
        {std::string("\x21", 1), 0, 0x72661CF4},
        {"hello", 0, 0x248BFA47},
        {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZADMurmurHash3_x86_32(c.bytes, c.seed), c.hash) << c.bytes.size() << " bytes";
    }
}

} // namespace
