// Fuzzes what the library scan reads of a photo file without decoding it: the PNG and JPEG
// headers (a JPEG's segments, its frame and its EXIF block's orientation and date) and the
// EXIF reader on a whole file with the embedded preview copied out, as the image manager
// and the preview reader call it. The scan reads files piecemeal and the image manager
// reads bytes in memory: both must tell the same header from the same bytes. The file is
// named as a video, so that a container's start is also read.
#include "platform/graphics/ExifReader.h"
#include "platform/photos/PhotoFileHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string filePath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char folder[] = "/tmp/mp-fuzz-photoheader-XXXXXX";
    if (!mkdtemp(folder)) {
        std::abort();
    }
    filePath = std::string(folder) + "/photo.mov";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ExifInfo exif = ExifReader::read(data, size, ExifReader::Thumbnail::Copy);
    if (exif.orientation < 1 || exif.orientation > 8) {
        std::fprintf(stderr, "EXIF orientation %d\n", exif.orientation);
        std::abort();
    }
    const auto inMemory = PhotoFileHeader::readData(data, size);

    FILE* file = std::fopen(filePath.c_str(), "wb");
    // (No pointer for an empty input, which fwrite may not be given.)
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::abort();
    }
    const auto fromFile = PhotoFileHeader::readFile(filePath);
    const bool video = fromFile && fromFile->kind == PhotoFileHeader::Kind::Video;
    if (video ? inMemory.has_value()
              : inMemory.has_value() != fromFile.has_value() ||
                    (inMemory && *inMemory != *fromFile)) {
        std::fprintf(stderr, "the header read from the file is not the one read in memory\n");
        std::abort();
    }
    return 0;
}
