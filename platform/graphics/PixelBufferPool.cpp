/*
 * Keeps large freed pixel buffers in one locked list and hands them out again by exact size. take
 * wraps each buffer of a kept size in a shared_ptr whose deleter calls giveBack, which appends it
 * and drops the oldest until the count and total bytes fit the limits. Sizes outside the kept
 * range get a plain array delete.
 */
#include "platform/graphics/PixelBufferPool.h"

#include "platform/base/Locked.h"

#include <algorithm>
#include <vector>

namespace {

struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
};

// The last one given back at the end.
Locked<std::vector<Buffer>>& kept() {
    // Allocated once and never destroyed, so a deleter running late in program exit still finds
    // it.
    static auto* buffers = new Locked<std::vector<Buffer>>();
    return *buffers;
}

void giveBack(uint8_t* bytes, size_t size) {
    std::vector<Buffer> dropped;
    kept().withLock([&](std::vector<Buffer>& buffers) {
        buffers.push_back({std::unique_ptr<uint8_t[]>(bytes), size});
        size_t total = 0;
        for (const Buffer& buffer : buffers) {
            total += buffer.size;
        }
        while (buffers.size() > PixelBufferPool::kMostKept ||
               total > PixelBufferPool::kMostKeptBytes) {
            total -= buffers.front().size;
            dropped.push_back(std::move(buffers.front()));
            buffers.erase(buffers.begin());
        }
    });
    // `dropped` is let go here, outside the lock.
}

} // namespace

std::shared_ptr<uint8_t[]> PixelBufferPool::take(size_t size) {
    if (size < kSmallestKept || size > kMostKeptBytes) {
        return std::shared_ptr<uint8_t[]>(new uint8_t[size]);
    }
    std::unique_ptr<uint8_t[]> bytes = kept().withLock([&](std::vector<Buffer>& buffers) {
        // Searching from the back takes the one given back last; std::next(found).base() is the
        // forward iterator to the same element.
        auto found = std::find_if(buffers.rbegin(), buffers.rend(),
                                  [&](const Buffer& buffer) { return buffer.size == size; });
        if (found == buffers.rend()) {
            return std::unique_ptr<uint8_t[]>();
        }
        auto taken = std::move(found->bytes);
        buffers.erase(std::next(found).base());
        return taken;
    });
    if (!bytes) {
        bytes.reset(new uint8_t[size]);
    }
    return std::shared_ptr<uint8_t[]>(bytes.release(),
                                      [size](uint8_t* given) { giveBack(given, size); });
}
