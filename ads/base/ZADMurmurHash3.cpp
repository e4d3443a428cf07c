/*
 * Hashes bytes in 4-byte little-endian blocks, each scrambled and folded into the running state.
 * It then folds in the 1 to 3 trailing bytes and the length, and ends with a shift-and-multiply
 * mix.
 */
#include "ads/base/ZADMurmurHash3.h"

#include <bit>

namespace {

uint32_t murmurScrambledBlock(uint32_t k) {
    k *= 0xcc9e2d51;
    k = std::rotl(k, 15);
    return k * 0x1b873593;
}

} // namespace

uint32_t ZADMurmurHash3_x86_32(std::string_view bytes, uint32_t seed) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t length = bytes.size();
    const size_t blocks = length / 4;
    uint32_t h = seed;
    for (size_t i = 0; i < blocks; ++i) {
        // The blocks are read little-endian, whatever the machine's order.
        const unsigned char* p = data + i * 4;
        const uint32_t k =
            uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        h ^= murmurScrambledBlock(k);
        h = std::rotl(h, 13);
        h = h * 5 + 0xe6546b64;
    }
    const unsigned char* tail = data + blocks * 4;
    uint32_t k = 0;
    // The leftover bytes: a 7-byte input has one block and three tail bytes, while a multiple of
    // four has none and skips the scramble.
    switch (length & 3) {
    case 3:
        k ^= uint32_t{tail[2]} << 16;
        [[fallthrough]];
    case 2:
        k ^= uint32_t{tail[1]} << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        h ^= murmurScrambledBlock(k);
        break;
    default:
        break;
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}
