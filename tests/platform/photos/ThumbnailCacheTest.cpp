/*
 * These tests check the thumbnail cache through image requests. A thumbnail shown again comes from
 * memory, then from disk, and is final at once. A different target size, a screen-sized request or
 * a newer file time misses the cache, and a damaged disk entry is decoded again. The disk copies
 * keep within a byte budget by removing the oldest first, and trimming deletes only the cache's
 * own entries, never through a link. requestNow drains the queue so each request's answers arrive
 * synchronously. spoilKeepingItsStamp makes any non-null answer provable as a cache hit.
 */
#include "platform/photos/ThumbnailCache.h"

#include "platform/foundation/NSPathUtilities.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHImageManager.h"
#include "platform/photos/PHImageRequestOptions.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/PhotoFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace {

class ThumbnailCacheTest : public PhotoLibraryTest {
protected:
    // Reloads first so the asset reflects the file the test just wrote.
    std::shared_ptr<PHAsset> onlyAsset() {
        PHPhotoLibrary::reloadLibrary();
        return PHAsset::fetchAssetsWithOptions(nullptr).firstObject();
    }
    // The answers of one asynchronous request: (image, degraded) in order.
    std::vector<std::pair<CGImageRef, bool>> requestNow(const std::shared_ptr<PHAsset>& asset,
                                                        CGSize target) {
        auto options = std::make_shared<PHImageRequestOptions>();
        options->setResizeMode(PHImageRequestOptionsResizeMode::Exact);
        std::vector<std::pair<CGImageRef, bool>> answers;
        PHImageManager::defaultManager()
            ->requestImageForAssetTargetSizeContentModeOptionsResultHandler(
                asset, target, PHImageContentMode::AspectFill, options,
                [&](const std::shared_ptr<UIImage>& image, const PlistValue::Dictionary& info) {
                    // Marks an answer degraded whenever the info holds the key at all, whatever
                    // its value.
                    answers.emplace_back(image ? image->cgImage() : nullptr,
                                         info.contains(PHImageResultIsDegradedKey));
                });
        // The handler captures the local vector by reference, so every answer must arrive before
        // this returns.
        environment_.runUntilIdle();
        return answers;
    }
    // Overwrites the file's picture with zeros, keeping its size and modification time:
    // only a cached answer can still show it.
    void spoilKeepingItsStamp(const std::string& path) {
        struct stat before;
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        // Zeros of the same length keep the size part of the stamp.
        writeBytes(path, std::vector<uint8_t>(size_t(before.st_size), 0));
        // Restores the old access and modification times, so size and time match what the cache
        // saw.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    size_t filesOnDisk() {
        const std::string folder = NSHomeDirectory() + "/Library/Caches/Thumbnails";
        std::error_code ec;
        size_t count = 0;
        // The error_code form makes a missing folder count as zero instead of throwing.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            ++count;
        }
        return count;
    }
};

TEST_F(ThumbnailCacheTest, AThumbnailShownAgainComesFromMemoryThenFromDiskFinalAtOnce) {
    const std::string path =
        libraryFile("camera.jpg", photoJpegWithThumbnail(400, 300, 0, 160, 120));
    const auto asset = onlyAsset();
    const auto first = requestNow(asset, {64, 64});
    ASSERT_EQ(first.size(), 2u) << "a preview, then the decoded thumbnail";
    ASSERT_TRUE(first[1].first);
    // The final thumbnail was also written to disk as one file.
    EXPECT_EQ(filesOnDisk(), 1u);

    spoilKeepingItsStamp(path);
    // The file is now zeros, so any image returned must come from the cache.
    const auto fromMemory = requestNow(asset, {64, 64});
    ASSERT_EQ(fromMemory.size(), 1u);
    EXPECT_EQ(fromMemory[0].first, first[1].first) << "the very image kept in memory";
    EXPECT_FALSE(fromMemory[0].second);

    ThumbnailCache::shared().removeAllFromMemory(); // as after a relaunch
    const auto fromDisk = requestNow(asset, {64, 64});
    ASSERT_EQ(fromDisk.size(), 1u);
    ASSERT_TRUE(fromDisk[0].first);
    EXPECT_FALSE(fromDisk[0].second);
    EXPECT_EQ(fromDisk[0].first->width(), 64u);
    EXPECT_EQ(fromDisk[0].first->height(), 64u);
    // Points near the four corners of the 64x64 image, compared with the low bits of each byte
    // masked off so small decoding differences pass.
    for (auto [x, y] : {std::pair(4, 4), {59, 4}, {4, 59}, {59, 59}}) {
        EXPECT_EQ(fromDisk[0].first->pixelAt(size_t(x), size_t(y)) & 0xf0f0f0f0,
                  first[1].first->pixelAt(size_t(x), size_t(y)) & 0xf0f0f0f0);
    }
}

TEST_F(ThumbnailCacheTest, AnotherVersionOrShapeOfRequestMisses) {
    const std::string path = libraryFile("photo.jpg", photoJpeg(400, 300));
    const auto asset = onlyAsset();
    // A photo without an embedded thumbnail gets a single answer with no preview.
    ASSERT_EQ(requestNow(asset, {64, 64}).size(), 1u);

    // Another target size misses; so does a screen-sized one, which is never kept.
    spoilKeepingItsStamp(path);
    // Both requests decode the zeroed file and get nothing: 32x32 is a different key, and 750x1334
    // was never stored.
    for (CGSize target : {CGSize{32, 32}, CGSize{750, 1334}}) {
        SCOPED_TRACE(NSStringFromCGSize(target));
        const auto answers = requestNow(asset, target);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_FALSE(answers[0].first) << "decoded from the spoilt file";
    }
    // The file rewritten (its time moves on): the old thumbnail is not shown for it.
    setModificationDate(path, NSDate::dateWithTimeIntervalSince1970(1'700'000'000));
    const auto answers = requestNow(asset, {64, 64});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first);
}

TEST_F(ThumbnailCacheTest, ADamagedDiskEntryIsAMiss) {
    libraryFile("photo.jpg", photoJpeg(400, 300));
    const auto asset = onlyAsset();
    ASSERT_EQ(requestNow(asset, {64, 64}).size(), 1u);
    const std::string folder = NSHomeDirectory() + "/Library/Caches/Thumbnails";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Replaces every disk entry with a few bytes that are not a valid entry.
        writeBytes(entry.path().string(), {'M', 'P', 'T', '1', 200, 0, 0, 0, 'x'});
    }
    // Clears memory so the request has to consult the damaged disk copy.
    ThumbnailCache::shared().removeAllFromMemory();
    const auto answers = requestNow(asset, {64, 64});
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].first) << "decoded again from the photo";
    EXPECT_EQ(answers[0].first->width(), 64u);
}

TEST_F(ThumbnailCacheTest, DiskCopiesStayWithinTheirBudgetOldestOutFirst) {
    ThumbnailCache& cache = ThumbnailCache::shared();
    // Every store writes the same picture, so every entry has the same size and the budget can be
    // counted in whole entries.
    const auto picture = makeImage(48, 48, CGImagePixelFormat::RGB24, [](size_t x, size_t y) {
        return 0xff000000u | uint32_t(x * 5) << 16 | uint32_t(y * 5);
    });
    const std::string folder = NSHomeDirectory() + "/Library/Caches/Thumbnails";
    auto folderBytes = [&] {
        uintmax_t total = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            total += entry.file_size();
        }
        return total;
    };
    // Every entry written before the next is made older, so that their ages differ
    // however coarse the file system's clock is.
    auto ageEverything = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::filesystem::last_write_time(entry.path(),
                                             entry.last_write_time() - std::chrono::seconds(10));
        }
    };
    cache.storeImageForKey(picture, "entry 0");
    // The folder holds only this entry, so its size is one entry's worth.
    const uintmax_t entryBytes = folderBytes();
    ASSERT_GT(entryBytes, 0u);
    // Room for three and a half: the fourth write trims to two, as does the sixth.
    struct Budget {
        // The destructor restores the default budget even if an assertion leaves early, because
        // the cache is shared by every test.
        ~Budget() { ThumbnailCache::shared().setDiskBudgetBytes(ThumbnailCache::kDiskBudgetBytes); }
    } restore;
    // Trace with a budget of 3.5 entries: entries 0 to 3 exceed it and leave 2 and 3. Entry 4
    // makes three, which fits. Entry 5 makes four and leaves 4 and 5.
    cache.setDiskBudgetBytes(entryBytes * 7 / 2);
    for (int i = 1; i < 6; ++i) {
        ageEverything();
        cache.storeImageForKey(picture, "entry " + std::to_string(i));
        EXPECT_LE(folderBytes(), entryBytes * 7 / 2) << "after entry " << i;
    }
    // With memory empty, the lookups below can only be answered from disk, so only entries 4 and 5
    // remain.
    cache.removeAllFromMemory();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cache.imageForKey("entry " + std::to_string(i)) != nullptr, i >= 4)
            << "entry " << i;
    }
}

TEST_F(ThumbnailCacheTest, TrimmingRemovesOnlyItsOwnEntriesAndNeverThroughALink) {
    namespace fs = std::filesystem;
    ThumbnailCache& cache = ThumbnailCache::shared();
    struct Budget {
        ~Budget() { ThumbnailCache::shared().setDiskBudgetBytes(ThumbnailCache::kDiskBudgetBytes); }
    } restore;
    // A one-byte budget means every store exceeds it, so trimming runs each time.
    cache.setDiskBudgetBytes(1);
    const auto picture = makeImage(16, 16, CGImagePixelFormat::RGB24,
                                   [](size_t x, size_t) { return 0xff000000u | uint32_t(x); });
    // Large old files that are not entries: sparse, so they take no room.
    auto largeOldFile = [](const fs::path& path) {
        writeBytes(path.string(), {1});
        fs::resize_file(path, uintmax_t{100} << 20);
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24));
    };
    const fs::path caches = fs::path(NSHomeDirectory()) / "Library" / "Caches";
    const fs::path folder = caches / ThumbnailCache::kFolderName;

    // In the cache's own folder, a file of the user's and a link to a file elsewhere.
    fs::create_directories(folder);
    largeOldFile(folder / "0123456789abcdef.keep");
    const TempFolder outside;
    largeOldFile(fs::path(outside.path()) / "outside.bin");
    // A link in the cache folder to a large old file outside it.
    fs::create_symlink(fs::path(outside.path()) / "outside.bin", folder / "00000000000000ff");
    cache.storeImageForKey(picture, "first");
    // The store triggers a trim, yet the user's file, the link and the link's target all survive.
    EXPECT_TRUE(fs::exists(folder / "0123456789abcdef.keep"));
    EXPECT_TRUE(fs::is_symlink(folder / "00000000000000ff"));
    EXPECT_TRUE(fs::exists(fs::path(outside.path()) / "outside.bin"));

    // The folder itself a link to a folder outside the home: nothing is written or
    // removed there.
    fs::remove_all(folder);
    std::vector<fs::path> theirs;
    for (const char* name : {"0000000000000001", "0000000000000002", "0000000000000003"}) {
        theirs.push_back(fs::path(outside.path()) / name);
        largeOldFile(theirs.back());
    }
    fs::create_symlink(outside.path(), folder);
    cache.removeAllFromMemory();
    cache.storeImageForKey(picture, "second");
    for (const auto& path : theirs) {
        EXPECT_TRUE(fs::exists(path)) << path << " was removed";
    }
    // 4 is outside.bin plus the three files made here; a thumbnail written through the link would
    // make 5.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), {}), 4)
        << "a thumbnail was written outside the home";
    // Kept in memory all the same.
    EXPECT_TRUE(cache.imageForKey("second"));
}

} // namespace
