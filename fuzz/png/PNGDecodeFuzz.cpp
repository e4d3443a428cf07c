// Fuzzes the PNG decoder on a user's photo as the app drives it: the whole picture (an
// image opened from data, a thumbnail read back), and the middle of it scaled down (the
// grid's and the editor's requests), which takes the row-by-row and the interlaced-pass
// roads. A picture that decodes has the size the library scan read from its header, where
// the scan takes the file for a picture.
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/PNGCodec.h"
#include "platform/photos/PhotoFileHeader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto header = PhotoFileHeader::readData(data, size);
    auto whole = PNGCodec::decode(data, size);
    if (!whole.hasError()) {
        const auto& image = whole.value();
        if (header && (header->width != image->width() || header->height != image->height())) {
            std::fprintf(stderr, "a %zu x %zu PNG whose header reads otherwise\n", image->width(),
                         image->height());
            std::abort();
        }
    }
    const double width = header ? double(header->width) : 16;
    const double height = header ? double(header->height) : 16;
    size_t workingBytes = 0;
    (void)PNGCodec::decodeToSize(data, size,
                                 CGRectMake(width / 4, height / 4, width / 2, height / 2),
                                 std::clamp<size_t>(size_t(width / 3), 1, 9),
                                 std::clamp<size_t>(size_t(height / 3), 1, 7), {}, &workingBytes);
    return 0;
}
