// Fuzzes the JPEG decoder on a user's photo as the app drives it: the whole picture turned
// upright by the EXIF orientation the library scan read (an image opened from data), a
// reduced one at least a given size (the image manager's scaled decode), and the middle of
// it scaled down (an exact request), which crops and skips inside the library. Where the
// scan takes the file for a picture, one that decodes is, upright, the size it read.
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/ImageOrientation.h"
#include "platform/graphics/JPEGCodec.h"
#include "platform/photos/PhotoFileHeader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto header = PhotoFileHeader::readData(data, size);
    if (auto whole = JPEGCodec::decode(data, size); !whole.hasError() && header) {
        const auto upright = CGImageCreateOriented(
            std::move(whole).value(), ImageOrientationFromExif(header->exifOrientation));
        if (upright->width() != header->uprightWidth() ||
            upright->height() != header->uprightHeight()) {
            std::fprintf(stderr, "an upright %zu x %zu JPEG whose header reads %zu x %zu\n",
                         upright->width(), upright->height(), header->uprightWidth(),
                         header->uprightHeight());
            std::abort();
        }
    }
    const double width = header ? double(header->width) : 16;
    const double height = header ? double(header->height) : 16;
    (void)JPEGCodec::decodeScaled(data, size, size_t(width / 5), size_t(height / 3));
    const CGRect middle = CGRectMake(width / 4, height / 4, width / 2, height / 2);
    size_t workingBytes = 0;
    (void)JPEGCodec::decodeToSize(data, size, middle, std::clamp<size_t>(size_t(width / 3), 1, 9),
                                  std::clamp<size_t>(size_t(height / 3), 1, 7), {}, &workingBytes);
    return 0;
}
