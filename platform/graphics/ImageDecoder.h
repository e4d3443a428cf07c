// What kind of image a file holds, told by its first bytes (never by its name), and the
// limit every decoder keeps to.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ImageFileType { Unknown, PNG, JPEG };

struct ImageDecoder {
    // Larger images are refused before any pixel is allocated ("image too large"): a
    // hostile header must not make us reserve gigabytes.
    static constexpr uint64_t maxPixels = 100'000'000;
    // The longest picture file read whole: four times a large camera's photo (16 MB). A
    // longer one (a sparse file of a terabyte) is taken for damaged, never read to its end.
    static constexpr size_t maxFileBytes = size_t{64} << 20;

    static ImageFileType sniff(const uint8_t* data, size_t size);
};
