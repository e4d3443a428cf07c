/*
 * Tests how photo collections are built from files in a temporary library and home. User albums
 * come from the library's first-level folders, plus the app's Album folder under a title taken
 * from the main bundle. Smart albums hold the whole library and what was added lately, and every
 * result is empty once access is denied. The helpers turn fetch results into title lists, or into
 * sorted identifier lists, so each expectation compares plain vectors. The scan behind every fetch
 * is cached: a test that writes files after a fetch calls PHPhotoLibrary::reloadLibrary before
 * expecting to see them.
 */
#include "platform/photos/PHAssetCollection.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Type = PHAssetCollectionType;
using Subtype = PHAssetCollectionSubtype;

// Keeps the fetch result's own order, so comparing against an expected vector also checks the
// order of the collections.
template <class T> std::vector<std::string> titlesOf(const PHFetchResult<T>& result) {
    std::vector<std::string> titles;
    for (const auto& collection : result) {
        titles.push_back(collection->localizedTitle());
    }
    return titles;
}

// Sorted, so the expectation does not depend on the order the assets come back in. A null
// collection is expected to give an empty list rather than fail.
std::vector<std::string> identifiersIn(const std::shared_ptr<PHAssetCollection>& collection) {
    std::vector<std::string> identifiers;
    for (const auto& asset : PHAsset::fetchAssetsInAssetCollectionOptions(collection, nullptr)) {
        identifiers.push_back(asset->localIdentifier());
    }
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

// Searches linearly through all user albums and returns the first with this exact title. It
// returns nullptr when none matches, which tests use both as "not shown" and as input to
// identifiersIn.
std::shared_ptr<PHAssetCollection> albumTitled(const std::string& title) {
    for (const auto& album : PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
             Type::Album, Subtype::Any, nullptr)) {
        if (album->localizedTitle() == title) {
            return album;
        }
    }
    return nullptr;
}

using PHAssetCollectionTest = PhotoLibraryTest;

// Every first-level folder becomes an album, even one with no pictures (Zoo) or with pictures only
// deeper down (nested). A hidden folder, a loose file and a non-picture file (notes.txt) add no
// album and no asset.
TEST_F(PHAssetCollectionTest, UserAlbumsAreTheLibrarysFoldersAndTheAppsAlbumByTitle) {
    const auto photo = photoJpeg(8, 8);
    libraryFile("holidays/beach.jpg", photo);
    libraryFile("holidays/notes.txt", {'h', 'i'});
    libraryFile("Birthday/cake.png", translucentPng(4, 4));
    // An empty folder, made directly: it is still expected among the titles, with no assets.
    std::filesystem::create_directories(library_.file("Zoo"));
    libraryFile("nested/deeper/lost.jpg", photo);
    libraryFile(".hidden/secret.jpg", photo);
    libraryFile("loose.jpg", photo);
    albumFile("collage.jpg", photo);

    const auto albums = PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
        Type::Album, Subtype::Any, nullptr);
    // Sorted without regard to case, so "holidays" falls between "Birthday" and "MixPhotos". The
    // app's album is sorted among the folders, not placed first.
    const std::vector<std::string> titles{"Birthday", "holidays", "MixPhotos", "nested", "Zoo"};
    EXPECT_EQ(titlesOf(albums), titles);
    // Asking for AlbumRegular, or for the top-level user collections, gives the same list as
    // Subtype::Any.
    EXPECT_EQ(titlesOf(PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
                  Type::Album, Subtype::AlbumRegular, nullptr)),
              titles);
    EXPECT_EQ(titlesOf(PHCollectionList::fetchTopLevelUserCollectionsWithOptions(nullptr)), titles);
    for (const auto& album : albums) {
        EXPECT_EQ(album->assetCollectionType(), Type::Album);
        EXPECT_EQ(album->assetCollectionSubtype(), Subtype::AlbumRegular);
    }
    // Index 1 in the sorted order is "holidays". An album's identifier is its folder's path within
    // the library, the same form as asset identifiers such as "holidays/beach.jpg".
    EXPECT_EQ(albums.objectAtIndex(1)->localIdentifier(), "holidays");

    EXPECT_EQ(identifiersIn(albumTitled("holidays")),
              std::vector<std::string>{"holidays/beach.jpg"});
    // Pictures in the app's album are identified under a "~/Album/" prefix, which marks them as
    // lying in the home rather than in the library.
    EXPECT_EQ(identifiersIn(albumTitled("MixPhotos")),
              std::vector<std::string>{"~/Album/collage.jpg"});
    // nested/deeper/lost.jpg is two levels down, so it counts for no album: only a folder's direct
    // files do.
    EXPECT_TRUE(identifiersIn(albumTitled("nested")).empty()) << "one level deep only";
    EXPECT_TRUE(identifiersIn(albumTitled("Zoo")).empty());
    EXPECT_TRUE(identifiersIn(nullptr).empty());
}

// The Album folder first does not exist, then holds only a text file; neither state shows the
// MixPhotos album.
TEST_F(PHAssetCollectionTest, TheAppsAlbumShowsOnlyWhenItHoldsPictures) {
    EXPECT_FALSE(albumTitled("MixPhotos")) << "no Album folder";
    albumFile("notes.txt", {'x'});
    // Without this reload the earlier scan, made before notes.txt existed, would still answer.
    PHPhotoLibrary::reloadLibrary();
    EXPECT_FALSE(albumTitled("MixPhotos")) << "nothing to show in it";

    // With the home as the library, the Album folder is still one album, under its title.
    albumFile("saved.jpg", photoJpeg(8, 8));
    // With the home as the library, Album is also a first-level folder. It must be listed once
    // under the app's title and never as "Album". No reload is called here, so the expectations
    // rely on configure starting a fresh scan that sees saved.jpg.
    PHPhotoLibrary::configure(NSHomeDirectory(), PHAccessAnswer::Granted);
    const auto titles =
        titlesOf(PHCollectionList::fetchTopLevelUserCollectionsWithOptions(nullptr));
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "MixPhotos"), 1);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Album"), 0);
    EXPECT_EQ(identifiersIn(albumTitled("MixPhotos")),
              std::vector<std::string>{"~/Album/saved.jpg"});
}

// The title comes from CFBundleDisplayName, else from CFBundleName, else from the folder's own
// name. In the second case the display name is an empty string, and an empty string counts as
// absent.
TEST_F(PHAssetCollectionTest, TheAppsAlbumIsTitledWithTheNameItsBundleGives) {
    albumFile("saved.jpg", photoJpeg(8, 8));
    const auto plist = [](const std::string& entries) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
               entries + "</dict></plist>\n";
    };
    const struct {
        const char* what;
        std::string info; // empty: no Info.plist
        std::string title;
    } cases[] = {
        {"the display name first",
         plist("<key>CFBundleName</key><string>Mixer</string>"
               "<key>CFBundleDisplayName</key><string>Mixer Pro</string>"),
         "Mixer Pro"},
        {"else the bundle's name",
         plist("<key>CFBundleName</key><string>Mixer</string>"
               "<key>CFBundleDisplayName</key><string></string>"),
         "Mixer"},
        {"else the folder's own name", "", "Album"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh bundle folder; with no Info.plist written, the title falls back
        // to the folder's name.
        TempFolder bundle;
        if (!c.info.empty()) {
            bundle.write("Info.plist", c.info);
        }
        NSBundle::setMainBundlePath(bundle.path());
        // Reloads so the title is read again from the newly set main bundle path.
        PHPhotoLibrary::reloadLibrary();
        EXPECT_EQ(identifiersIn(albumTitled(c.title)),
                  std::vector<std::string>{"~/Album/saved.jpg"});
    }
}

// Files are dated relative to now: an hour old, 29 days, 31 days, a minute, and 40 days (in the
// app's album). All Photos holds everything, including the video and the app album's picture.
// Recently Added takes the 29-day file but not the 31-day one.
TEST_F(PHAssetCollectionTest, SmartAlbumsHoldTheWholeLibraryAndWhatWasAddedLately) {
    const NSDate now = NSDate::date();
    const auto photo = photoJpeg(8, 8);
    ASSERT_NO_FATAL_FAILURE(
        setModificationDate(libraryFile("new.jpg", photo), now.dateByAddingTimeInterval(-3600)));
    ASSERT_NO_FATAL_FAILURE(setModificationDate(libraryFile("trip/recent.jpg", photo),
                                                now.dateByAddingTimeInterval(-29 * 86400)));
    ASSERT_NO_FATAL_FAILURE(setModificationDate(libraryFile("trip/old.jpg", photo),
                                                now.dateByAddingTimeInterval(-31 * 86400)));
    ASSERT_NO_FATAL_FAILURE(setModificationDate(libraryFile("clip.mov", videoBytes()),
                                                now.dateByAddingTimeInterval(-60)));
    ASSERT_NO_FATAL_FAILURE(setModificationDate(albumFile("saved.jpg", photo),
                                                now.dateByAddingTimeInterval(-40 * 86400)));

    const auto smart = PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
        Type::SmartAlbum, Subtype::Any, nullptr);
    EXPECT_EQ(titlesOf(smart), (std::vector<std::string>{"All Photos", "Recently Added"}));
    // Relies on the order shown above: All Photos first, Recently Added last.
    const auto all = smart.firstObject();
    const auto recent = smart.lastObject();
    EXPECT_EQ(all->assetCollectionType(), Type::SmartAlbum);
    EXPECT_EQ(all->assetCollectionSubtype(), Subtype::SmartAlbumUserLibrary);
    EXPECT_EQ(recent->assetCollectionSubtype(), Subtype::SmartAlbumRecentlyAdded);
    EXPECT_NE(all->localIdentifier(), recent->localIdentifier());

    EXPECT_EQ(identifiersIn(all),
              (std::vector<std::string>{"clip.mov", "new.jpg", "trip/old.jpg", "trip/recent.jpg",
                                        "~/Album/saved.jpg"}));
    EXPECT_EQ(identifiersIn(recent),
              (std::vector<std::string>{"clip.mov", "new.jpg", "trip/recent.jpg"}));
    // Two days later trip/recent.jpg is 31 days old and drops out without any reload. The age is
    // therefore measured against the clock at each fetch, not fixed at scan time.
    environment_.fastForwardBy(2 * 86400);
    EXPECT_EQ(identifiersIn(recent), (std::vector<std::string>{"clip.mov", "new.jpg"}))
        << "measured on the clock";

    EXPECT_EQ(titlesOf(PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
                  Type::SmartAlbum, Subtype::SmartAlbumUserLibrary, nullptr)),
              std::vector<std::string>{"All Photos"});
    // No favourites smart album exists, and no moment collections at all.
    EXPECT_EQ(PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
                  Type::SmartAlbum, Subtype::SmartAlbumFavorites, nullptr)
                  .count(),
              0u);
    EXPECT_EQ(PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(Type::Moment,
                                                                             Subtype::Any, nullptr)
                  .count(),
              0u);
}

// A collection fetched before any file existed still answers from whatever scan is current.
// Between reloads, files written later are not seen.
TEST_F(PHAssetCollectionTest, TheScanIsKeptUntilTheLibraryIsReloaded) {
    const auto all = PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
                         Type::SmartAlbum, Subtype::SmartAlbumUserLibrary, nullptr)
                         .firstObject();
    libraryFile("first.jpg", photoJpeg(8, 8));
    PHPhotoLibrary::reloadLibrary();
    EXPECT_EQ(identifiersIn(all), std::vector<std::string>{"first.jpg"});
    albumFile("saved.jpg", photoJpeg(8, 8));
    EXPECT_EQ(identifiersIn(all), std::vector<std::string>{"first.jpg"}) << "not scanned again";
    PHPhotoLibrary::reloadLibrary();
    EXPECT_EQ(identifiersIn(all), (std::vector<std::string>{"first.jpg", "~/Album/saved.jpg"}));
}

TEST_F(PHAssetCollectionTest, NothingIsFoundWithoutAccess) {
    libraryFile("trip/photo.jpg", photoJpeg(8, 8));
    const auto all = PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
                         Type::SmartAlbum, Subtype::SmartAlbumUserLibrary, nullptr)
                         .firstObject();
    // A fresh home holds no stored answer, so the Denied configured next takes effect when access
    // is requested.
    TestHome deniedHome;
    PHPhotoLibrary::configure(library_.path(), PHAccessAnswer::Denied);
    PHPhotoLibrary::requestAuthorization(nullptr);
    // Runs the queued authorization handler, so the status is decided before the fetches.
    environment_.runUntilIdle();
    ASSERT_EQ(PHPhotoLibrary::authorizationStatus(), PHAuthorizationStatus::Denied);
    EXPECT_EQ(PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(Type::SmartAlbum,
                                                                             Subtype::Any, nullptr)
                  .count(),
              0u);
    EXPECT_EQ(PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(Type::Album,
                                                                             Subtype::Any, nullptr)
                  .count(),
              0u);
    EXPECT_EQ(PHCollectionList::fetchTopLevelUserCollectionsWithOptions(nullptr).count(), 0u);
    EXPECT_EQ(PHAsset::fetchAssetsWithOptions(nullptr).count(), 0u);
    // Even a collection fetched while access was open finds nothing afterwards.
    EXPECT_TRUE(identifiersIn(all).empty());
}

} // namespace
