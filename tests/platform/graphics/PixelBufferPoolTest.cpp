#include "platform/graphics/PixelBufferPool.h"

#include "platform/graphics/JPEGCodec.h"

#include <gtest/gtest.h>

namespace {

constexpr size_t kPhotoBytes = PixelBufferPool::kSmallestKept * 2;

TEST(PixelBufferPool, HandsBuffersLetGoToTheNextOfTheirSizeOnly) {
    auto first = PixelBufferPool::take(kPhotoBytes);
    auto second = PixelBufferPool::take(kPhotoBytes);
    const uint8_t* firstAddress = first.get();
    const uint8_t* secondAddress = second.get();
    // While one is held, another of the same size is a buffer of its own.
    EXPECT_NE(firstAddress, secondAddress);
    first.reset();
    second.reset();
    // Both are kept; a request of another size gets neither.
    const auto other = PixelBufferPool::take(kPhotoBytes + 4096);
    EXPECT_NE(other.get(), firstAddress);
    EXPECT_NE(other.get(), secondAddress);
    // The last one let go first.
    auto again = PixelBufferPool::take(kPhotoBytes);
    auto andAgain = PixelBufferPool::take(kPhotoBytes);
    EXPECT_EQ(again.get(), secondAddress);
    EXPECT_EQ(andAgain.get(), firstAddress);
}

TEST(PixelBufferPool, KeepsTwoAtMost) {
    std::shared_ptr<uint8_t[]> held[3];
    const uint8_t* addresses[3];
    for (int i = 0; i < 3; ++i) {
        held[i] = PixelBufferPool::take(kPhotoBytes);
        addresses[i] = held[i].get();
    }
    for (auto& buffer : held) {
        buffer.reset();
    }
    // The first one given back went when the third came; the other two are handed out.
    const auto a = PixelBufferPool::take(kPhotoBytes);
    const auto b = PixelBufferPool::take(kPhotoBytes);
    EXPECT_EQ(a.get(), addresses[2]);
    EXPECT_EQ(b.get(), addresses[1]);
}

TEST(PixelBufferPool, APictureDecodedAfterTheLastWasLetGoReusesItsPixels) {
    // 4 MB of pixels: large enough to be kept.
    const size_t side = 1024;
    auto pixels = std::make_unique<uint8_t[]>(side * side * 4);
    for (size_t i = 0; i < side * side * 4; ++i) {
        pixels[i] = uint8_t(i * 7 / 5);
    }
    const auto source = CGImage::create(side, side, CGImagePixelFormat::RGB24, side * 4,
                                        std::move(pixels), side * side * 4);
    const auto file = JPEGCodec::encode(source, 0.8).value();
    auto decoded = JPEGCodec::decode(file.data(), file.size()).value();
    const uint8_t* address = decoded->data();
    decoded.reset();
    decoded = JPEGCodec::decode(file.data(), file.size()).value();
    EXPECT_EQ(decoded->data(), address);
}

} // namespace
