/*
 * Keeps thumbnails in two tiers: a memory map ordered by recency and bounded by pixel bytes, and
 * one file per key in the home's caches folder bounded by a disk budget. keyFor builds a key from
 * the file's path, size, modification time and the requested size and modes, and diskPath hashes
 * that key to a file name. imageForKey looks in memory, then on disk, promoting a disk hit into
 * memory; storeImageForKey puts an image in memory, writes its entry and trims the folder. mutex_
 * guards the memory tier, diskMutex_ the disk tally and budget.
 */
#include "platform/photos/ThumbnailCache.h"

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JPEGCodec.h"
#include "platform/graphics/PNGCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace {

// A disk entry: this tag, the key's length (4 bytes, little-endian) and the key, so that a
// file name shared by two keys is told apart, then the picture as a JPEG (opaque) or PNG.
constexpr char kTag[4] = {'M', 'P', 'T', '1'};
constexpr double kJPEGQuality = 0.9;

// Row padding counts: 256 rows of 1,024 bytes cost 262,144 bytes.
size_t byteCost(const CGImageRef& image) {
    return image->bytesPerRow() * image->height();
}

std::vector<uint8_t> encodeEntry(const CGImageRef& image, const std::string& key) {
    // Only RGB24, which has no alpha, goes to lossy JPEG; every other format is kept lossless as
    // PNG so transparency survives.
    auto picture = image->format() == CGImagePixelFormat::RGB24
                       ? JPEGCodec::encode(image, kJPEGQuality)
                       : PNGCodec::encode(image);
    // An empty result tells storeImageForKey to write nothing.
    if (picture.hasError()) {
        return {};
    }
    std::vector<uint8_t> entry(kTag, kTag + 4);
    const auto length = static_cast<uint32_t>(key.size());
    // Low byte first: a key of 300 bytes gives 0x2C, 0x01, 0x00, 0x00.
    for (int shift = 0; shift < 32; shift += 8) {
        entry.push_back(static_cast<uint8_t>(length >> shift));
    }
    entry.insert(entry.end(), key.begin(), key.end());
    entry.insert(entry.end(), picture.value().begin(), picture.value().end());
    return entry;
}

CGImageRef decodeEntry(std::span<const uint8_t> entry, const std::string& key) {
    const size_t header = 8 + key.size();
    // At least one picture byte must follow the tag, the 4 length bytes and the key.
    if (entry.size() <= header || std::memcmp(entry.data(), kTag, 4) != 0) {
        return nullptr;
    }
    uint32_t length = 0;
    // Read from the high byte down, the reverse of the write: 0x2C, 0x01, 0, 0 gives 300.
    for (int i = 3; i >= 0; --i) {
        length = length << 8 | entry[4 + static_cast<size_t>(i)];
    }
    // A mismatch reads as a miss, not as another key's picture.
    if (length != key.size() || std::memcmp(entry.data() + 8, key.data(), key.size()) != 0) {
        return nullptr;
    }
    const uint8_t* picture = entry.data() + header;
    const size_t size = entry.size() - header;
    // The picture's own bytes pick the decoder, not a choice stored in the entry.
    switch (ImageDecoder::sniff(picture, size)) {
    case ImageFileType::JPEG: {
        auto image = JPEGCodec::decode(picture, size);
        return image.hasError() ? nullptr : std::move(image).value();
    }
    case ImageFileType::PNG: {
        auto image = PNGCodec::decode(picture, size);
        return image.hasError() ? nullptr : std::move(image).value();
    }
    case ImageFileType::Unknown:
        break;
    }
    return nullptr;
}

// The disk copies' folder, from the home.
std::string folderPath() {
    // Relative to the home; diskPath and HomeFolder each resolve it from there.
    return std::string("Library/Caches/") + ThumbnailCache::kFolderName;
}

// The name diskPath gives an entry: sixteen hexadecimal digits.
bool isEntryName(std::string_view name) {
    // Lower-case only, as the %x in diskPath writes.
    return name.size() == 16 && std::ranges::all_of(name, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace

ThumbnailCache& ThumbnailCache::shared() {
    // Constructed on first use; C++ makes that first construction safe across threads.
    static ThumbnailCache cache;
    return cache;
}

std::optional<std::string> ThumbnailCache::keyFor(const std::string& path, CGSize targetSize,
                                                  PHImageContentMode contentMode,
                                                  PHImageRequestOptionsResizeMode resizeMode) {
    // Empty, negative or oversized requests get no key before the disk is touched; a file that
    // cannot be stat'ed gets none either.
    if (targetSize.width <= 0 || targetSize.height <= 0 ||
        targetSize.width * targetSize.height > kMaxTargetPixels) {
        return std::nullopt;
    }
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    char shape[160];
    // Size and modification time to the nanosecond are in the key, so a rewritten file gets a new
    // key and never its old thumbnail; %09ld pads nanoseconds, so 5 ns reads .000000005, not .5.
    std::snprintf(shape, sizeof shape, "\n%lld %lld.%09ld\n%gx%g %d %d",
                  static_cast<long long>(status.st_size),
                  static_cast<long long>(status.st_mtim.tv_sec),
                  static_cast<long>(status.st_mtim.tv_nsec), targetSize.width, targetSize.height,
                  static_cast<int>(contentMode), static_cast<int>(resizeMode));
    return path + shape;
}

std::string ThumbnailCache::diskPath(const std::string& key) {
    char name[24];
    // The hash of the whole key, written as 16 zero-padded hexadecimal digits where size_t is 64
    // bits.
    std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>()(key));
    return stringByAppendingPathComponent(NSHomeDirectory(), folderPath() + "/" + name);
}

CGImageRef ThumbnailCache::imageForKey(const std::string& key) {
    if (auto image = memoryImage(key)) {
        return image;
    }
    // A file far larger than any thumbnail's is not one this cache wrote: not read past that.
    constexpr size_t kMaxEntryBytes = size_t{32} << 20;
    const auto entry = NSData::dataWithContentsOfFile(diskPath(key), kMaxEntryBytes);
    // The size is checked again after the read; a missing, oversized or foreign entry yields null.
    auto image = entry && entry->size() <= kMaxEntryBytes ? decodeEntry(*entry, key) : nullptr;
    if (image) {
        // A disk hit goes into memory, so the next request skips the decode.
        keepInMemory(image, key);
    }
    return image;
}

void ThumbnailCache::storeImageForKey(const CGImageRef& image, const std::string& key) {
    if (!image) {
        return;
    }
    // Memory first, so the image is served from memory even if the disk write below fails.
    keepInMemory(image, key);
    const auto entry = encodeEntry(image, key);
    const std::string path = diskPath(key);
    const std::string folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // Errors are ignored here; a folder that could not be made fails HomeFolder's opening or the
    // write.
    std::filesystem::create_directories(folder, ec);
    // Kept on disk only in a folder of the home's own: a link in place of one (to a folder
    // elsewhere) is neither written into nor trimmed.
    const HomeFolder disk(folderPath());
    if (disk.isOpen() && !entry.empty() && NSData::writeToFileAtomically(entry, path)) {
        // Trimmed only after a successful write, counting that entry's size.
        keepWithinDiskBudget(disk, folder, entry.size());
    }
}

void ThumbnailCache::setDiskBudgetBytes(uintmax_t bytes) {
    std::lock_guard lock(diskMutex_);
    // Takes effect at the next write's check; nothing is removed now.
    diskBudget_ = bytes;
}

void ThumbnailCache::keepWithinDiskBudget(const HomeFolder& disk, const std::string& folder,
                                          uintmax_t added) {
    // Only the entries this cache names are counted and removed: whatever else lies in
    // the folder is not ours to trim.
    auto filesIn = [&] {
        auto files = disk.regularFiles();
        std::erase_if(files, [](const HomeFolder::File& file) { return !isEntryName(file.name); });
        return files;
    };
    std::lock_guard lock(diskMutex_);
    // On the first call, or when the home's folder changes, the folder is counted afresh, and that
    // listing already holds the entry just written, so added is not added again.
    if (folder != diskFolder_) {
        diskFolder_ = folder;
        diskBytes_ = 0;
        for (const auto& file : filesIn()) {
            diskBytes_ += file.size;
        }
    } else {
        diskBytes_ += added; // a rewritten entry counts twice until the next trim
    }
    if (diskBytes_ <= diskBudget_) {
        return;
    }
    // Down to three quarters of the budget, so that trimming is not on every write.
    auto files = filesIn();
    // Oldest modification first, so the entries written longest ago go first; nanoseconds break
    // ties within one second.
    std::sort(files.begin(), files.end(), [](const HomeFolder::File& a, const HomeFolder::File& b) {
        return std::tie(a.modified.tv_sec, a.modified.tv_nsec) <
               std::tie(b.modified.tv_sec, b.modified.tv_nsec);
    });
    // Recounted from the listing, clearing the excess counted for rewritten entries and for files
    // removed from outside.
    diskBytes_ = 0;
    for (const auto& file : files) {
        diskBytes_ += file.size;
    }
    for (const auto& file : files) {
        // A budget of 100 MB stops removal at 75 MB; the integer division makes a budget of 10
        // bytes stop at 6.
        if (diskBytes_ <= diskBudget_ / 4 * 3) {
            break;
        }
        // A file that cannot be removed stays counted, so a later write tries again.
        if (disk.removeRegularFile(file.name)) {
            diskBytes_ -= file.size;
        }
    }
}

void ThumbnailCache::removeAllFromMemory() {
    std::lock_guard lock(mutex_);
    // Disk entries are untouched; later lookups reload them from disk.
    memory_.clear();
    recency_.clear();
    memoryBytes_ = 0;
}

CGImageRef ThumbnailCache::memoryImage(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto found = memory_.find(key);
    if (found == memory_.end()) {
        return nullptr;
    }
    // splice moves the node to the front without invalidating the iterator kept in memory_.
    recency_.splice(recency_.begin(), recency_, found->second.recency);
    return found->second.image;
}

void ThumbnailCache::keepInMemory(const CGImageRef& image, const std::string& key) {
    std::lock_guard lock(mutex_);
    // Replacing a key first removes the old image's cost and list node, so each key has exactly
    // one node.
    if (auto found = memory_.find(key); found != memory_.end()) {
        memoryBytes_ -= byteCost(found->second.image);
        recency_.erase(found->second.recency);
        memory_.erase(found);
    }
    recency_.push_front(key);
    memory_.emplace(key, Entry{image, recency_.begin()});
    memoryBytes_ += byteCost(image);
    // Evicts from the back, the least recently used, but never the image just added, even when it
    // alone exceeds kMemoryBudgetBytes.
    while (memoryBytes_ > kMemoryBudgetBytes && recency_.size() > 1) {
        auto oldest = memory_.find(recency_.back());
        memoryBytes_ -= byteCost(oldest->second.image);
        memory_.erase(oldest);
        recency_.pop_back();
    }
}
