// What saves into the album leave when they are cut off half-way, removed when the album
// is next opened, and never while a save may still be writing it.
#include "platform/photos/AlbumSaveLeftovers.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "tests/support/PhotoFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class AlbumSaveLeftoversTest : public PhotoLibraryTest {
protected:
    std::string album() const { return home_.path() + "/Album"; }
    std::string inAlbum(const std::string& name) const { return album() + "/" + name; }
    // The album as the picker opens it.
    void openAlbum() {
        PHPhotoLibrary::reloadLibrary();
        ASSERT_TRUE(PHPhotoLibrary::contents());
    }
};

TEST_F(AlbumSaveLeftoversTest, OpeningTheAlbumRemovesOnlyTheFilesOfSavesCutOff) {
    struct Case {
        const char* name;
        bool leftover;
    };
    const Case cases[] = {
        {".IMG_0002.png.mixphotos-a1B2c3", true},
        {".IMG_12345.jpg.mixphotos-ZZZZZZ", true},
        {".IMG_0002.png.mixphotos-a1B2c", false},   // not six letters or digits
        {".IMG_0002.png.mixphotos-a1B2c-", false},  // nor here
        {".IMG_12.png.mixphotos-a1B2c3", false},    // not a number the album gives
        {".IMG_00x2.png.mixphotos-a1B2c3", false},  // not a number
        {".IMG_0002.gif.mixphotos-a1B2c3", false},  // not a picture the album holds
        {".holiday.jpg.mixphotos-a1B2c3", false},   // not an album picture's name
        {"IMG_0002.png.mixphotos-a1B2c3", false},   // not hidden
        {".IMG_0002.png.mixphotos-a1B2c3~", false}, // more after it
        // A user's own hidden files beside the pictures, ending as a temporary would
        // without the save's mark.
        {".IMG_0001.jpg.backup", false},
        {".IMG_0002.png.a1B2c3", false},
    };
    albumFile("IMG_0001.png", translucentPng(2, 2));
    for (const Case& c : cases) {
        writeBytes(inAlbum(c.name), {1, 2, 3});
    }
    // Named as a leftover, but no file a save writes: a folder and a link.
    fs::create_directory(inAlbum(".IMG_0003.png.mixphotos-abcdef"));
    fs::create_symlink("IMG_0001.png", inAlbum(".IMG_0004.png.mixphotos-abcdef"));

    ASSERT_NO_FATAL_FAILURE(openAlbum());
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(inAlbum(c.name)), !c.leftover) << c.name;
    }
    EXPECT_TRUE(fs::is_regular_file(inAlbum("IMG_0001.png")));
    EXPECT_TRUE(fs::is_directory(inAlbum(".IMG_0003.png.mixphotos-abcdef")));
    EXPECT_TRUE(fs::is_symlink(inAlbum(".IMG_0004.png.mixphotos-abcdef")));
}

TEST_F(AlbumSaveLeftoversTest, AFileASaveMayStillBeWritingIsKept) {
    const std::string writing = inAlbum(".IMG_0001.png.mixphotos-Ab12Cd");
    writeBytes(writing, {1, 2, 3});
    // A save in another process on the same home holds the folder's lock shared.
    const int folder = ::open(album().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_SH), 0);
    ASSERT_NO_FATAL_FAILURE(openAlbum());
    EXPECT_TRUE(fs::exists(writing));
    ::close(folder);
    // A save of this process, under way.
    AlbumSaveLeftovers::whileSaving(album(), [&] { ASSERT_NO_FATAL_FAILURE(openAlbum()); });
    EXPECT_TRUE(fs::exists(writing));
    // Once no save is writing, the next opening removes it.
    ASSERT_NO_FATAL_FAILURE(openAlbum());
    EXPECT_FALSE(fs::exists(writing));
}

} // namespace
