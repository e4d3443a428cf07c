// Fuzzes the photo library's header cache file, read from the home's caches folder at
// every start: the property list and the entries made of it, whose values are checked as
// any input from disk, and the assets the library makes of a cached header (its date
// taken, kept as text, is parsed there). What the cache gives is saved and loaded again:
// the second load gives the same headers, and without reading any file.
#include "platform/photos/PHAsset.h"
#include "platform/photos/PhotoFileHeader.h"
#include "platform/photos/PhotoHeaderCache.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

std::string cachePath;

// Files that are not there, so that a header not in the cache reads as none.
constexpr std::array<const char*, 3> kFiles = {"/nonexistent/DCIM/IMG_0001.JPG",
                                               "/nonexistent/DCIM/IMG_0002.PNG",
                                               "/nonexistent/DCIM/IMG_0003.MOV"};
constexpr PhotoHeaderCache::FileStamp kStamp{4096, 1'600'000'000'000'000'000};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char folder[] = "/tmp/mp-fuzz-headercache-XXXXXX";
    if (!mkdtemp(folder)) {
        std::abort();
    }
    cachePath = std::string(folder) + "/" + PhotoHeaderCache::kFileName;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(cachePath.c_str(), "wb");
    // (No pointer for an empty input, which fwrite may not be given.)
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::abort();
    }
    const auto cache = PhotoHeaderCache::loadFromFile(cachePath);
    std::array<std::optional<PhotoFileHeader>, kFiles.size()> headers;
    for (size_t i = 0; i < kFiles.size(); ++i) {
        headers[i] = cache->headerForFile(kFiles[i], kStamp);
        if (headers[i]) {
            (void)PHAsset::assetWithFileHeader(kFiles[i], kFiles[i], *headers[i],
                                               kStamp.modificationDate());
        }
    }
    if (!cache->save()) {
        std::abort();
    }
    const auto again = PhotoHeaderCache::loadFromFile(cachePath);
    for (size_t i = 0; i < kFiles.size(); ++i) {
        if (again->headerForFile(kFiles[i], kStamp) != headers[i]) {
            std::fprintf(stderr, "the saved cache gives another header for %s\n", kFiles[i]);
            std::abort();
        }
    }
    if (again->filesRead() != 0) {
        std::fprintf(stderr, "the saved cache is missing files it was asked for\n");
        std::abort();
    }
    return 0;
}
