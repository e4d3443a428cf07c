// Saving into the album: numbered files that never overwrite, the outcome told on the main
// queue only after the write, the photo library showing the new picture, and failures.
#include "platform/base/NSRunLoop.h"
#include "platform/base/ProcessEnd.h"
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/UIImageWriteToSavedPhotosAlbum.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/MainThreadReleaseWitness.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <stop_token>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::shared_ptr<UIImage> solidImage(uint32_t colour) {
    return UIImage::imageWithCGImage(makeImage(5, 3, CGImagePixelFormat::ARGB32Premultiplied,
                                               [colour](size_t, size_t) { return colour; }));
}

// What a save reported: whether it has, and its error.
struct Outcome {
    bool reported = false;
    std::shared_ptr<NSError> error;
    std::shared_ptr<UIImage> image;
};

class UIImageWriteToSavedPhotosAlbumTest : public PhotoLibraryTest {
protected:
    UIImageWriteToSavedPhotosAlbumTest() { EventLog::clear(); }
    UIImageWriteToSavedPhotosAlbumCompletion recordInto(Outcome& outcome) {
        return [&outcome](const std::shared_ptr<UIImage>& image, std::shared_ptr<NSError> error) {
            outcome = {true, std::move(error), image};
        };
    }
    std::string album() const { return home_.path() + "/Album"; }
    std::string albumPicture(const std::string& name) const { return album() + "/" + name; }
};

TEST_F(UIImageWriteToSavedPhotosAlbumTest, SavesNumberedPicturesAndReportsAfterTheWrite) {
    // A picture already there keeps its name and contents.
    const auto existing = albumFile("IMG_0001.png", translucentPng(2, 2));
    const auto image = solidImage(0xff208040);
    Outcome first, second;
    UIImageWriteToSavedPhotosAlbum(image, recordInto(first));
    // Nothing is written or told until the worker has run, and nothing told until the
    // main queue runs after it.
    EXPECT_FALSE(std::filesystem::exists(albumPicture("IMG_0002.png")));
    GlobalThreadPool::shared().runAllTasks();
    EXPECT_TRUE(std::filesystem::exists(albumPicture("IMG_0002.png")));
    EXPECT_FALSE(first.reported);
    environment_.runUntilIdle();
    ASSERT_TRUE(first.reported);
    EXPECT_FALSE(first.error);
    EXPECT_EQ(first.image, image);

    UIImageWriteToSavedPhotosAlbum(solidImage(0xff000000), recordInto(second));
    environment_.runUntilIdle();
    ASSERT_TRUE(second.reported);
    EXPECT_FALSE(second.error);

    const auto kept = NSData::dataWithContentsOfFile(existing, ImageDecoder::maxFileBytes);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(std::ranges::equal(*kept, translucentPng(2, 2)));
    const auto saved = UIImage::imageWithContentsOfFile(albumPicture("IMG_0002.png"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(pixelsOf(*saved->cgImage()), pixelsOf(*image->cgImage()));
    EXPECT_TRUE(std::filesystem::exists(albumPicture("IMG_0003.png")));
    EXPECT_EQ(EventLog::entries(),
              (std::vector<std::string>{"saved: " + albumPicture("IMG_0002.png"),
                                        "saved: " + albumPicture("IMG_0003.png")}));

    // The library shows them in the app's album at once.
    size_t shown = 0;
    for (const auto& collection : PHAssetCollection::fetchAssetCollectionsWithTypeSubtypeOptions(
             PHAssetCollectionType::Album, PHAssetCollectionSubtype::Any, nullptr)) {
        if (collection->localizedTitle() == "MixPhotos") {
            shown = PHAsset::fetchAssetsInAssetCollectionOptions(collection, nullptr).count();
        }
    }
    EXPECT_EQ(shown, 3u);
}

TEST_F(UIImageWriteToSavedPhotosAlbumTest, WhateverStandsUnderANameIsLeftAndTheNextFreeTaken) {
    namespace fs = std::filesystem;
    fs::create_directories(album());
    // A link to itself (a name that cannot be followed), a link to nowhere, a named pipe
    // and a folder each take their number.
    fs::create_symlink("IMG_0001.png", albumPicture("IMG_0001.png"));
    fs::create_symlink("nowhere.png", albumPicture("IMG_0002.jpg"));
    ASSERT_EQ(::mkfifo(albumPicture("IMG_0003.png").c_str(), 0600), 0);
    fs::create_directory(albumPicture("IMG_0004.png"));
    Outcome outcome;
    UIImageWriteToSavedPhotosAlbum(solidImage(0xff208040), recordInto(outcome));
    environment_.runUntilIdle();
    ASSERT_TRUE(outcome.reported);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(EventLog::entries(),
              std::vector<std::string>{"saved: " + albumPicture("IMG_0005.png")});
    EXPECT_EQ(fs::read_symlink(albumPicture("IMG_0001.png")), "IMG_0001.png");
    EXPECT_EQ(fs::read_symlink(albumPicture("IMG_0002.jpg")), "nowhere.png");
    EXPECT_TRUE(fs::is_fifo(albumPicture("IMG_0003.png")));
    EXPECT_TRUE(fs::is_directory(albumPicture("IMG_0004.png")));
}

TEST_F(UIImageWriteToSavedPhotosAlbumTest, ANameAnotherProcessTakesMeanwhileIsLeftAndTheNextTaken) {
    // Another process saving on the same home puts its collage under the name this save
    // chose, between the look for a free name and the rename: twice, the second time
    // under the next name too.
    const auto theirs = translucentPng(2, 2);
    std::vector<std::string> taken;
    NSData::setBeforeNewFilePlacedForTesting([&](const std::string& path) {
        if (taken.size() < 2) {
            taken.push_back(path);
            writeBytes(path, theirs);
        }
    });
    Outcome outcome;
    const auto ours = solidImage(0xff208040);
    UIImageWriteToSavedPhotosAlbum(ours, recordInto(outcome));
    environment_.runUntilIdle();
    NSData::setBeforeNewFilePlacedForTesting(nullptr);
    ASSERT_TRUE(outcome.reported);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(taken, (std::vector<std::string>{albumPicture("IMG_0001.png"),
                                               albumPicture("IMG_0002.png")}));
    for (const auto& path : taken) {
        const auto kept = NSData::dataWithContentsOfFile(path, ImageDecoder::maxFileBytes);
        ASSERT_TRUE(kept) << path;
        EXPECT_TRUE(std::ranges::equal(*kept, theirs)) << path << " was replaced";
    }
    const auto saved = UIImage::imageWithContentsOfFile(albumPicture("IMG_0003.png"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(pixelsOf(*saved->cgImage()), pixelsOf(*ours->cgImage()));
    EXPECT_EQ(EventLog::entries(),
              std::vector<std::string>{"saved: " + albumPicture("IMG_0003.png")});
    // No temporary is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(album()), {}), 3);
}

TEST_F(UIImageWriteToSavedPhotosAlbumTest, FailuresAreReportedAndWriteNothing) {
    struct Case {
        const char* name;
        bool albumIsAFile;
        bool nullImage;
    };
    for (const auto& c : {Case{"album is a file", true, false}, Case{"no image", false, true}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(album());
        if (c.albumIsAFile) {
            NSData::writeToFileAtomically({'x'}, album());
        }
        Outcome outcome;
        UIImageWriteToSavedPhotosAlbum(c.nullImage ? nullptr : solidImage(0xffffffff),
                                       recordInto(outcome));
        environment_.runUntilIdle();
        ASSERT_TRUE(outcome.reported);
        ASSERT_TRUE(outcome.error);
        EXPECT_FALSE(outcome.error->localizedDescription().empty());
        EXPECT_TRUE(EventLog::entries().empty());
        EXPECT_EQ(std::filesystem::is_regular_file(album()), c.albumIsAFile);
    }
    // Without a completion a failure is only logged.
    UIImageWriteToSavedPhotosAlbum(nullptr, nullptr);
    environment_.runUntilIdle();
    EXPECT_FALSE(log_.empty());
}

TEST_F(UIImageWriteToSavedPhotosAlbumTest, TheCompletionIsLetGoOnlyOnTheMainThread) {
    // The completion may hold the last reference to an object owning a view: the album's
    // worker must hand it on, never keep a copy it lets go itself, saved or not.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed save" : "save");
        std::filesystem::remove_all(album());
        if (fails) {
            NSData::writeToFileAtomically({'x'}, album());
        }
        std::atomic<int> offMainReleases = 0;
        Outcome outcome;
        UIImageWriteToSavedPhotosAlbum(
            solidImage(0xff208040),
            [record = recordInto(outcome), witness = MainThreadReleaseWitness(offMainReleases)](
                const std::shared_ptr<UIImage>& image, std::shared_ptr<NSError> error) {
                record(image, std::move(error));
            });
        // The worker runs on a thread of its own, as in the app.
        std::thread([] { GlobalThreadPool::shared().runAllTasks(); }).join();
        environment_.runUntilIdle();
        ASSERT_TRUE(outcome.reported);
        EXPECT_EQ(static_cast<bool>(outcome.error), fails);
        EXPECT_EQ(offMainReleases, 0);
    }
}

TEST(UIImageWriteToSavedPhotosAlbumThreads, ConcurrentSavesGetDistinctFiles) {
    TaskEnvironment environment; // threaded global queues
    TestHome home;
    EventLog::clear();
    constexpr int kSaves = 6;
    int reported = 0;
    for (int i = 0; i < kSaves; ++i) {
        UIImageWriteToSavedPhotosAlbum(solidImage(0xff000000 + i),
                                       [&reported](const auto&, std::shared_ptr<NSError> error) {
                                           EXPECT_FALSE(error);
                                           ++reported;
                                       });
    }
    environment.runUntilIdle();
    ASSERT_EQ(reported, kSaves);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home.path() + "/Album")) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names.size(), size_t{kSaves});
    EXPECT_TRUE(names.count("IMG_0006.png"));
}

// Two saves asked for in a row and the program ended at once, in a child of this program's
// own: the first waits for the album's lock (taken here, as the leftovers' clean-up takes
// it), the second behind it, until the pool stops at the end. Its argument: the home.
void saveTwiceAndEnd(const std::vector<std::string>& arguments, int) {
    NSSetHomeDirectory(arguments.at(0));
    const std::string album = arguments.at(0) + "/Album";
    std::filesystem::create_directories(album);
    const int lock = ::open(album.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        _exit(5);
    }
    // The grace only bounds a failure.
    GlobalThreadPool::shared().setShutdownGrace(std::chrono::milliseconds(30000));
    const std::stop_callback release(GlobalThreadPool::shared().stopToken(),
                                     [lock] { ::close(lock); });
    UIImageWriteToSavedPhotosAlbum(solidImage(0xff208040), nullptr);
    UIImageWriteToSavedPhotosAlbum(solidImage(0xff000000), nullptr);
    ProcessEnd::shared().run();
    ProcessEnd::shared().endIfCannotReturn(0);
    std::exit(0);
}
const ChildProcess::Registration kSaveTwiceAndEnd("save-twice-and-end", &saveTwiceAndEnd);

// A save asked for is carried out by a program that ends before the album's queue came to
// it: a second quick Save, or one that found every worker busy, leaves its picture too.
TEST(UIImageWriteToSavedPhotosAlbumEndTest, SavesStillQueuedAtTheEndAreCarriedOut) {
    const TempFolder home;
    const auto result = ChildProcess::run("save-twice-and-end", {home.path()});
    ASSERT_TRUE(result.ended);
    ASSERT_TRUE(WIFEXITED(result.status)) << result.status;
    EXPECT_EQ(WEXITSTATUS(result.status), 0);
    for (const char* name : {"IMG_0001.png", "IMG_0002.png"}) {
        SCOPED_TRACE(name);
        const auto saved = UIImage::imageWithContentsOfFile(home.file("Album/") + name);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->size().width, 5);
    }
}

} // namespace
