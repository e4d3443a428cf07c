// MurmurHash3, the x86 32-bit variant: a fast, well-mixed hash of bytes (not a secure
// one). Content fingerprints hash their tokens with it.
#pragma once

#include <cstdint>
#include <string_view>

uint32_t ZADMurmurHash3_x86_32(std::string_view bytes, uint32_t seed);
