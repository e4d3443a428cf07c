/*
 * These tests check how the photo library is scanned and how image headers are cached. Listing
 * albums opens no photo. Fetching an album reads only that album's headers, and a background task
 * reads the rest and saves them to a property-list cache keyed by absolute file path. Later scans
 * take unchanged files from that cache and read only new or changed ones. The background job obeys
 * a stop token, a damaged cache falls back to the files, and concurrent fetches share one read per
 * header. The fixture's rescan and cachedFiles helpers start a fresh scan and list what the saved
 * cache covers.
 */
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PhotoHeaderCache.h"
#include "platform/photos/PhotoLibraryContents.h"
#include "tests/support/PhotoFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <stop_token>

namespace {

// Keeps the asset order, so two scans can be compared with a single vector equality.
std::vector<std::string> identifiersOf(const PhotoLibraryContents::Assets& assets) {
    std::vector<std::string> identifiers;
    for (const auto& asset : assets) {
        identifiers.push_back(asset->localIdentifier());
    }
    return identifiers;
}

// Tests check whether this file exists to tell if a background save has happened yet.
std::string cacheFile() {
    return NSHomeDirectory() + "/Library/Caches/" + PhotoHeaderCache::kFileName;
}

class PhotoLibraryScanTest : public PhotoLibraryTest {
protected:
    // A scan made now, as the next fetch would make it.
    std::shared_ptr<const PhotoLibraryContents> rescan() {
        // Each call gives a new contents object whose filesRead count starts at zero, which the
        // later assertions depend on.
        PHPhotoLibrary::reloadLibrary();
        return PHPhotoLibrary::contents();
    }
    // The files the saved cache has entries for.
    std::vector<std::string> cachedFiles() {
        std::vector<std::string> files;
        const auto stored =
            NSPropertyListSerialization::propertyListWithContentsOfFile(cacheFile(), nullptr);
        // A missing or non-dictionary cache gives an empty list, so an expected list shows the
        // absence instead of crashing.
        if (stored && stored->dictionary()) {
            for (const auto& [file, entry] : *stored->dictionary()) {
                // Keys are absolute paths, so the library path and its separator are stripped,
                // turning "<library>/Beach/photo0.jpg" into "Beach/photo0.jpg".
                files.push_back(file.substr(library_.path().size() + 1));
            }
        }
        return files;
    }
};

TEST_F(PhotoLibraryScanTest,
       TheFirstAlbumFetchedReadsOnlyItsOwnHeadersTheRestFollowInTheBackground) {
    // The first album returned is the three-photo Beach album, so a count of 3 at the fetch shows
    // which album was read.
    for (int i = 0; i < 3; ++i) {
        libraryFile("Beach/photo" + std::to_string(i) + ".jpg", photoJpeg(40, 30));
    }
    libraryFile("Snow/a.jpg", photoJpeg(30, 40));
    libraryFile("Snow/b.jpg", photoJpeg(30, 40));
    const auto contents = rescan();
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->albums().size(), 2u);
    // Two albums are found from the folders alone, without opening any photo.
    EXPECT_EQ(contents->headerCache().filesRead(), 0u) << "listing reads no header";

    const auto beach = PHAsset::fetchAssetsInAssetCollectionOptions(
        PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
            PHAssetCollectionType::Album, PHAssetCollectionSubtype::Any, nullptr)
            .firstObject(),
        nullptr);
    EXPECT_EQ(beach.count(), 3u);
    // Fetching Beach reads exactly its three headers, and nothing is saved until the background
    // task runs.
    EXPECT_EQ(contents->headerCache().filesRead(), 3u);
    EXPECT_FALSE(std::filesystem::exists(cacheFile()));

    // Draining the queue runs the background read of the two Snow headers plus the save, and a
    // total of 5 shows Beach was not read again.
    environment_.runUntilIdle();
    EXPECT_EQ(contents->headerCache().filesRead(), 5u) << "each header read once";
    EXPECT_EQ(cachedFiles(),
              (std::vector<std::string>{"Beach/photo0.jpg", "Beach/photo1.jpg", "Beach/photo2.jpg",
                                        "Snow/a.jpg", "Snow/b.jpg"}));
}

TEST_F(PhotoLibraryScanTest, ALaterScanReadsOnlyTheFilesThatChanged) {
    libraryFile("Trip/a.jpg", photoJpeg(40, 30, 6, "2026:01:02 10:00:00"));
    const std::string b = libraryFile("Trip/b.jpg", photoJpeg(30, 40));
    const std::string c = libraryFile("Trip/c.jpg", photoJpeg(20, 20));
    // Five text bytes under a .jpg name: the file is read but never becomes an asset.
    const std::string notes = libraryFile("Trip/notes.jpg", {'n', 'o', 't', 'e', 's'});
    libraryFile("loose.png", translucentPng(10, 10));
    const auto first = rescan();
    const auto firstAssets = first->assets();
    environment_.runUntilIdle();
    EXPECT_EQ(first->headerCache().filesRead(), 5u);

    // Unchanged: the same assets, described the same, and no file opened.
    const auto second = rescan();
    // Asserted first so the index loop below walks matching assets.
    ASSERT_EQ(identifiersOf(second->assets()), identifiersOf(firstAssets));
    for (size_t i = 0; i < firstAssets.size(); ++i) {
        const auto &was = *firstAssets[i], &is = *second->assets()[i];
        EXPECT_EQ(is.pixelWidth(), was.pixelWidth()) << is.localIdentifier();
        EXPECT_EQ(is.pixelHeight(), was.pixelHeight());
        EXPECT_EQ(is.creationDate(), was.creationDate());
        EXPECT_EQ(is.modificationDate(), was.modificationDate());
        EXPECT_EQ(is.mediaType(), was.mediaType());
    }
    EXPECT_EQ(identifiersOf(second->assets()),
              (std::vector<std::string>{"Trip/a.jpg", "Trip/b.jpg", "Trip/c.jpg", "loose.png"}));
    // Zero reads means every description came from the cache.
    EXPECT_EQ(second->headerCache().filesRead(), 0u);
    environment_.runUntilIdle();

    // Rewritten with another size, touched, made a photo, removed: read again or dropped.
    writeBytes(b, photoJpeg(60, 40));
    setModificationDate(c, NSDate::dateWithTimeIntervalSince1970(1'600'000'000));
    writeBytes(notes, photoJpeg(12, 12));
    std::filesystem::remove(library_.file("loose.png"));
    const auto third = rescan();
    ASSERT_EQ(
        identifiersOf(third->assets()),
        (std::vector<std::string>{"Trip/a.jpg", "Trip/b.jpg", "Trip/c.jpg", "Trip/notes.jpg"}));
    // Index 1 is b, whose rewritten picture is now 60 wide.
    EXPECT_EQ(third->assets()[1]->pixelWidth(), 60u);
    EXPECT_EQ(third->assets()[2]->modificationDate().timeIntervalSince1970(), 1'600'000'000);
    // 3 reads: b (new bytes), c (new date) and notes (now a photo). a comes from the cache and
    // loose.png is dropped.
    EXPECT_EQ(third->headerCache().filesRead(), 3u);
    environment_.runUntilIdle();
    // The saved cache loses loose.png's entry and gains notes.jpg.
    EXPECT_EQ(cachedFiles(), (std::vector<std::string>{"Trip/a.jpg", "Trip/b.jpg", "Trip/c.jpg",
                                                       "Trip/notes.jpg"}));
}

// The background rest of a scan stops when the process ends (the pool asks its tasks to
// stop), instead of holding the end until every header of a large library is read.
TEST_F(PhotoLibraryScanTest, TheRestOfAScanStopsWhenAsked) {
    for (int i = 0; i < 3; ++i) {
        libraryFile("Trip/photo" + std::to_string(i) + ".jpg", photoJpeg(20, 20));
    }
    const auto contents = rescan();
    ASSERT_TRUE(contents);
    std::stop_source ending;
    ending.request_stop();
    // With the stop requested before the call, no header is read and no cache is written.
    contents->readAllHeadersAndSaveCache(ending.get_token());
    EXPECT_EQ(contents->headerCache().filesRead(), 0u);
    EXPECT_FALSE(std::filesystem::exists(cacheFile())) << "nothing saved";

    // A token that is never stopped runs the whole job on this thread, so the reads and the save
    // are done before it returns.
    contents->readAllHeadersAndSaveCache(std::stop_source().get_token());
    EXPECT_EQ(contents->headerCache().filesRead(), 3u);
    EXPECT_EQ(cachedFiles(),
              (std::vector<std::string>{"Trip/photo0.jpg", "Trip/photo1.jpg", "Trip/photo2.jpg"}));
    // Drains the background task that rescan scheduled.
    environment_.runUntilIdle();
}

// A scan stopped after reading a new album's headers keeps them, and keeps the cached
// headers of the albums it did not reach: the next launch reads neither again.
TEST_F(PhotoLibraryScanTest, AStoppedScanKeepsTheHeadersItDidNotReach) {
    libraryFile("Trip/a.jpg", photoJpeg(20, 20));
    libraryFile("Trip/b.jpg", photoJpeg(20, 20));
    // Saves a cache covering Trip before Beach exists.
    rescan()->readAllHeadersAndSaveCache(std::stop_source().get_token());
    ASSERT_EQ(cachedFiles(), (std::vector<std::string>{"Trip/a.jpg", "Trip/b.jpg"}));
    libraryFile("Beach/c.jpg", photoJpeg(20, 20));
    const auto contents = rescan();
    ASSERT_TRUE(contents);
    const auto beach = PHAsset::fetchAssetsInAssetCollectionOptions(
        PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
            PHAssetCollectionType::Album, PHAssetCollectionSubtype::Any, nullptr)
            .firstObject(),
        nullptr);
    ASSERT_EQ(beach.count(), 1u);
    // Beach sorts before Trip, so this one read is Beach/c.jpg, and Trip comes from the cache.
    ASSERT_EQ(contents->headerCache().filesRead(), 1u);
    std::stop_source ending;
    ending.request_stop();
    contents->readAllHeadersAndSaveCache(ending.get_token());
    EXPECT_EQ(cachedFiles(), (std::vector<std::string>{"Beach/c.jpg", "Trip/a.jpg", "Trip/b.jpg"}));
    environment_.runUntilIdle();
}

TEST_F(PhotoLibraryScanTest, FilesDatedBefore1970AreKnownFromTheCacheToo) {
    // About thirty years before 1970, one second before, the epoch itself, and a later date.
    // EXPECT_EQ on doubles demands an exact round trip through the cache.
    const double dates[] = {-86400.0 * 365 * 30, -1, 0, 1'600'000'000};
    for (size_t i = 0; i < std::size(dates); ++i) {
        setModificationDate(libraryFile("Old/" + std::to_string(i) + ".jpg", photoJpeg(8, 8)),
                            NSDate::dateWithTimeIntervalSince1970(dates[i]));
    }
    const auto first = rescan();
    ASSERT_EQ(first->assets().size(), std::size(dates));
    environment_.runUntilIdle();
    const auto second = rescan();
    ASSERT_EQ(second->assets().size(), std::size(dates));
    // No reads, so the dates checked below come only from the cache.
    EXPECT_EQ(second->headerCache().filesRead(), 0u);
    for (size_t i = 0; i < std::size(dates); ++i) {
        EXPECT_EQ(second->assets()[i]->modificationDate().timeIntervalSince1970(), dates[i]);
    }
}

TEST_F(PhotoLibraryScanTest, ADamagedCacheIsReadAgainFromTheFiles) {
    const std::string photo = libraryFile("Trip/a.jpg", photoJpeg(40, 30));
    rescan()->assets();
    environment_.runUntilIdle();
    const auto good =
        NSPropertyListSerialization::propertyListWithContentsOfFile(cacheFile(), nullptr);
    // The cache key is the absolute path that libraryFile returned, and its value is an array of
    // fields.
    ASSERT_TRUE(good && good->dictionary() && good->dictionary()->contains(photo));
    // A known-good entry. Each case below damages one thing in a copy of it.
    const PlistValue::Array entry = *good->dictionary()->at(photo).array();

    // Each damaged entry is read again from the file; a file that is no property list is
    // ignored with a word in the log.
    auto replaced = [&](size_t field, PlistValue value) {
        auto fields = entry;
        fields.at(field) = std::move(value);
        return PlistValue(PlistValue::Dictionary{{photo, fields}});
    };
    // Appends one more text field after the existing ones, which the two date cases read as the
    // date taken.
    auto withDate = [&](const char* text) {
        auto fields = entry;
        fields.emplace_back(text);
        return PlistValue(PlistValue::Dictionary{{photo, fields}});
    };
    const struct {
        const char* what;
        std::optional<PlistValue> stored;
    } cases[] = {
        {"not a property list", std::nullopt},
        {"an entry of the wrong shape", PlistValue(PlistValue::Dictionary{{photo, "photo"}})},
        {"a field missing", PlistValue(PlistValue::Dictionary{
                                {photo, PlistValue::Array(entry.begin(), entry.end() - 1)}})},
        {"an unknown kind", replaced(2, 7)},
        {"an orientation out of range", replaced(6, 9)},
        {"a negative width", replaced(4, -40)},
        {"a width past any picture's", replaced(4, 3'000'000'000)},
        {"a text for a number", replaced(5, "30")},
        {"a date taken that is no EXIF date", withDate("2026:01:02 10:00")},
        {"a date taken of bytes that are no text", withDate("2026:01:02 10:00:0\xce")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored cases are written as a binary property list; the first case writes seven raw
        // bytes that are not one.
        const auto bytes = c.stored ? *NSPropertyListSerialization::dataWithPropertyList(
                                          *c.stored, NSPropertyListFormat::Binary, nullptr)
                                    : std::vector<uint8_t>{'d', 'a', 'm', 'a', 'g', 'e', 'd'};
        NSData::writeToFileAtomically(bytes, cacheFile());
        log_.clear();
        const auto contents = rescan();
        // Every case still yields the 40x30 photo, at the cost of one file read.
        ASSERT_EQ(contents->assets().size(), 1u);
        EXPECT_EQ(contents->assets()[0]->pixelWidth(), 40u);
        EXPECT_EQ(contents->assets()[0]->pixelHeight(), 30u);
        EXPECT_EQ(contents->headerCache().filesRead(), 1u);
        // Only an unreadable file is logged; a well-formed list with a bad entry is dropped
        // silently.
        EXPECT_EQ(log_.size(), c.stored ? 0u : 1u);
        // Lets the background save rewrite a good cache before the next case overwrites it.
        environment_.runUntilIdle();
    }
}

// Uses no fixture: it builds its own threaded environment, home and library, and grants access
// itself.
TEST(PhotoLibraryScanThreaded, FetchesOnManyThreadsShareOneReadOfEachHeader) {
    TaskEnvironment environment;
    TestHome home;
    TempFolder library;
    // 4 albums of 6 photos, widths 8 to 13.
    constexpr int kAlbums = 4, kPhotos = 6;
    for (int album = 0; album < kAlbums; ++album) {
        for (int i = 0; i < kPhotos; ++i) {
            writeBytes(
                library.file("Album" + std::to_string(album) + "/" + std::to_string(i) + ".jpg"),
                photoJpeg(8 + size_t(i), 8));
        }
    }
    PHPhotoLibrary::configure(library.path(), PHAccessAnswer::Granted);
    PHPhotoLibrary::requestAuthorization(nullptr);
    // Runs the authorization answer before any fetch is made.
    environment.runUntilIdle();

    const auto albums = PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
        PHAssetCollectionType::Album, PHAssetCollectionSubtype::Any, nullptr);
    ASSERT_EQ(albums.count(), size_t(kAlbums));
    std::atomic<int> wrongCounts = 0;
    // Three rounds, each of four album fetches plus one whole-library fetch: 15 tasks racing over
    // the same 24 photos.
    for (int round = 0; round < 3; ++round) {
        for (const auto& album : albums) {
            dispatch_async(
                dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                [album, &wrongCounts] {
                    if (PHAsset::fetchAssetsInAssetCollectionOptions(album, nullptr).count() !=
                        kPhotos) {
                        ++wrongCounts;
                    }
                });
        }
        dispatch_async(
            dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&wrongCounts] {
                if (PHAsset::fetchAssetsWithOptions(nullptr).count() != kAlbums * kPhotos) {
                    ++wrongCounts;
                }
            });
    }
    environment.runUntilIdle();
    EXPECT_EQ(wrongCounts, 0);
    // 24 reads, one per photo, even though every photo is fetched at least six times.
    EXPECT_EQ(PHPhotoLibrary::contents()->headerCache().filesRead(), size_t(kAlbums * kPhotos));
    EXPECT_TRUE(std::filesystem::is_regular_file(cacheFile()));
    // Resets the library so later tests start unconfigured.
    PHPhotoLibrary::configure("", PHAccessAnswer::Ask);
}

} // namespace
