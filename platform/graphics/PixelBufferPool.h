// Buffers for whole pictures, the last ones let go kept for the next pictures of the same
// size. A photo-sized buffer is too large for the allocator's heap: each one is fresh
// memory from the kernel, whose every page faults and is zeroed on first touch, which for
// a 12-megapixel decode costs a quarter of the work. Opening photos one after another (the
// editor, the picker, a benchmark's loop) asks for the same sizes again and again, and an
// edit holds two pictures of the photo's size at once (the photo and its result). Only
// large buffers are kept, two at most and together no more than two 12-megapixel pictures,
// so what lies idle stays bounded. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class PixelBufferPool {
public:
    // Below this the allocator's heap reuses freed memory by itself.
    static constexpr size_t kSmallestKept = size_t(4) << 20;
    // What the kept buffers may hold together, and how many there may be.
    static constexpr size_t kMostKeptBytes = size_t(96) << 20;
    static constexpr size_t kMostKept = 2;

    // `size` bytes, not zeroed (they hold an earlier picture's pixels when kept): a kept
    // buffer of that size when there is one, else a new one. Its last holder gives it back.
    static std::shared_ptr<uint8_t[]> take(size_t size);
};
