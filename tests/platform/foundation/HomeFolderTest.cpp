// Folders of the home reached with no link on the way, and what is removed through them.
#include "platform/foundation/HomeFolder.h"

#include "tests/support/TempFolder.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Relative paths are resolved under the home, and absolute paths must lie inside it. A folder that
// is a link, a link on the way, a missing folder, a ".." that climbs out, or a path outside the
// home all leave the folder unopened.
TEST(HomeFolderTest, AFolderWithALinkOnTheWayOrOutsideTheHomeIsNotOpened) {
    TestHome home;
    const TempFolder outside;
    fs::create_directories(home.path() + "/Library/Caches/Real");
    // "Linked" points outside the home, so opening it would leave the home.
    fs::create_symlink(outside.path(), home.path() + "/Library/Caches/Linked");
    fs::create_directories(outside.path() + "/Inner");
    fs::create_symlink(outside.path(), home.path() + "/Elsewhere");
    const struct {
        std::string path;
        bool open;
    } cases[] = {
        {"Library/Caches/Real", true},
        {home.path() + "/Library/Caches/Real", true},
        {home.path(), true},
        {"Library/Caches/Linked", false}, // the folder is a link
        {"Elsewhere/Inner", false},       // a link on the way
        {"Library/Caches/Missing", false},
        {"Library/../../", false}, // climbs out
        {outside.path(), false},   // not under the home
        {home.path() + "/../x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(HomeFolder(c.path).isOpen(), c.open);
    }
}

// The tree holds a link to an outside file and a link to an outside folder. Removal must delete
// the links themselves and leave their targets untouched.
TEST(HomeFolderTest, RemovalTakesLinksAsLinksAndNeverWhatTheyLeadTo) {
    TestHome home;
    const TempFolder outside;
    const std::string kept = outside.write("kept.txt", "theirs");
    fs::create_directories(outside.path() + "/folder");
    outside.write("folder/inside.txt", "theirs");
    const std::string tree = home.path() + "/tmp/Tree";
    fs::create_directories(tree + "/deeper");
    std::ofstream(tree + "/deeper/file.txt") << "ours";
    fs::create_symlink(kept, tree + "/to-file");
    fs::create_symlink(outside.path() + "/folder", tree + "/deeper/to-folder");

    // "tmp" is relative, so it names the home's tmp folder.
    const HomeFolder temporary("tmp");
    EXPECT_FALSE(temporary.removeRegularFile("Tree")) << "a folder is no regular file";
    EXPECT_TRUE(temporary.removeTree("Tree"));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(TempFolder::read(kept), "theirs");
    EXPECT_EQ(TempFolder::read(outside.path() + "/folder/inside.txt"), "theirs");

    // A file reached through a linked folder is not removed.
    fs::create_symlink(outside.path(), home.path() + "/Library/Caches/host");
    // The path runs through the linked folder "host", so nothing is removed and the outside file
    // remains. The same call on a file that really lies under the home succeeds.
    EXPECT_FALSE(HomeFolder::removeRegularFileAt(home.path() + "/Library/Caches/host/kept.txt"));
    EXPECT_TRUE(fs::exists(kept));
    const std::string own = home.path() + "/Library/Caches/own.txt";
    std::ofstream(own) << "ours";
    EXPECT_TRUE(HomeFolder::removeRegularFileAt(own));
    EXPECT_FALSE(fs::exists(own));
}

} // namespace
