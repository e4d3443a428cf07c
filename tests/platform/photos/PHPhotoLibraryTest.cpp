/*
 * Tests the authorization answer. configure sets the library folder and the answer to give,
 * requests decide the status asynchronously on a global queue, and the decided status is stored
 * under the home's Library folder rather than in user defaults. The answer therefore survives a
 * relaunch and belongs to one home. Further tests cover a write's leftover temporary, damaged or
 * unwritable answer files, and errors for the library folder. The fixture steps the queues by
 * hand.
 */
#include "platform/photos/PHPhotoLibrary.h"

#include "platform/base/NSThread.h"
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/photos/PHImageManager.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace {

using Status = PHAuthorizationStatus;

class PHPhotoLibraryTest : public testing::Test {
protected:
    // Configuration is global, so each test resets it to no folder and Ask, leaving later tests
    // unaffected.
    ~PHPhotoLibraryTest() override { PHPhotoLibrary::configure("", PHAccessAnswer::Ask); }

    // The statuses the handlers of `count` requests answer, stepping the global queues.
    std::vector<Status> request(int count = 1) {
        std::vector<Status> answers;
        for (int i = 0; i < count; ++i) {
            PHPhotoLibrary::requestAuthorization([&](Status status) { answers.push_back(status); });
        }
        environment_.runUntilIdle();
        return answers;
    }

    // Manual global queues run only when the test steps them, which TheHandlerRunsOnAGlobalQueue
    // relies on.
    TaskEnvironment environment_{TaskEnvironment::GlobalQueues::Manual};
    TestHome home_;
};

TEST_F(PHPhotoLibraryTest, TheFirstRequestIsAnsweredAsConfiguredAndRemembered) {
    const struct {
        PHAccessAnswer answer;
        Status expected;
    } cases[] = {
        {PHAccessAnswer::Granted, Status::Authorized},
        {PHAccessAnswer::Ask, Status::Authorized},
        {PHAccessAnswer::Denied, Status::Denied},
        {PHAccessAnswer::Restricted, Status::Restricted},
    };
    // A fresh home in each case keeps an earlier case's stored answer from applying. Ask ends as
    // Authorized.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        TestHome home;
        PHPhotoLibrary::configure("/photos", c.answer);
        EXPECT_EQ(PHPhotoLibrary::libraryFolder(), "/photos");
        EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), Status::NotDetermined)
            << "configuring asks nothing";
        EXPECT_EQ(request(2), (std::vector<Status>{c.expected, c.expected}));
        EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), c.expected);

        // Once decided, another configured answer changes nothing.
        PHPhotoLibrary::configure("/photos", c.expected == Status::Authorized
                                                 ? PHAccessAnswer::Denied
                                                 : PHAccessAnswer::Granted);
        // Once a status is stored, a new configured answer is ignored and the stored status is
        // repeated.
        EXPECT_EQ(request(), std::vector<Status>{c.expected});
        EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), c.expected);
    }
}

TEST_F(PHPhotoLibraryTest, TheAnswerLastsAcrossARelaunchOutsideTheAppsDefaults) {
    PHPhotoLibrary::configure("", PHAccessAnswer::Denied);
    EXPECT_EQ(request(), std::vector<Status>{Status::Denied});

    // After a relaunch, the Granted configured next does not override the stored Denied. The
    // answer sits in PhotosAccess.plist, while the app's defaults stay empty.
    home_.relaunchDefaults();
    PHPhotoLibrary::configure("", PHAccessAnswer::Granted);
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), Status::Denied);
    EXPECT_EQ(request(), std::vector<Status>{Status::Denied});
    EXPECT_TRUE(std::filesystem::is_regular_file(home_.path() + "/Library/PhotosAccess.plist"));
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->dictionaryRepresentation().empty());

    TestHome otherHome;
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), Status::NotDetermined)
        << "the answer belongs to the home";
}

// A write of the answer cut off at the end leaves its hidden temporary beside the file; the
// next read of the answer removes it, and keeps the answer written before.
TEST_F(PHPhotoLibraryTest, TheNextReadRemovesWhatAWriteCutOffLeft) {
    PHPhotoLibrary::configure("", PHAccessAnswer::Denied);
    EXPECT_EQ(request(), std::vector<Status>{Status::Denied});
    // The leftover follows the same hidden ".<name>.mixphotos-<six letters or digits>" pattern the
    // album's saves use.
    const std::string leftover = home_.path() + "/Library/.PhotosAccess.plist.mixphotos-a1B2c3";
    const std::string half = "<?xml version=\"1.0\"?><plist><dict><key>PHAuth";
    writeBytes(leftover, {half.begin(), half.end()});

    home_.relaunchDefaults();
    // Reading the status removes the half-written temporary, and the status still comes from the
    // file written before it.
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), Status::Denied);
    EXPECT_FALSE(std::filesystem::exists(leftover));
}

// An unreadable answer file is logged and treated as never asked. With the answer left at Ask, the
// request then decides Authorized.
TEST_F(PHPhotoLibraryTest, ADamagedAccessFileCountsAsNotAskedYet) {
    std::vector<std::string> log;
    NSLogSetSink([&](const std::string& line) { log.push_back(line); });
    const std::string damaged = "<plist><dict><key>";
    writeBytes(home_.path() + "/Library/PhotosAccess.plist", {damaged.begin(), damaged.end()});
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), Status::NotDetermined);
    EXPECT_EQ(request(), std::vector<Status>{Status::Authorized});
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), Status::Authorized);
    NSLogSetSink(nullptr);
    EXPECT_FALSE(log.empty());
}

// A folder sits where the answer file would go, so writing it fails. authorizationIsKept is true
// before any question and false after; the status is held for this run only, and nothing is asked
// again.
TEST_F(PHPhotoLibraryTest, AnAnswerTheHomeCannotKeepHoldsForThisRunAndSaysSo) {
    std::vector<std::string> log;
    NSLogSetSink([&](const std::string& line) { log.push_back(line); });
    // Where the answer would be written, a folder: no file can be written there.
    std::filesystem::create_directories(home_.path() + "/Library/PhotosAccess.plist/x");
    EXPECT_TRUE(PHPhotoLibrary::authorizationIsKept()) << "nothing lost before a question";
    EXPECT_EQ(request(), std::vector<Status>{Status::Authorized});
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), Status::Authorized);
    EXPECT_FALSE(PHPhotoLibrary::authorizationIsKept());
    EXPECT_EQ(request(), std::vector<Status>{Status::Authorized}) << "not asked again";
    NSLogSetSink(nullptr);
    EXPECT_FALSE(log.empty());

    TestHome otherHome;
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), Status::NotDetermined)
        << "the answer belongs to the home";
    // A new home starts undecided and reports the answer as kept.
    EXPECT_TRUE(PHPhotoLibrary::authorizationIsKept());
}

// An empty library path and an existing folder give no error. A missing path and a file each give
// PHPhotosErrorLibraryFolderUnavailable, with the path in the message.
TEST_F(PHPhotoLibraryTest, ALibraryFolderThatCannotBeShownIsNamedInItsError) {
    TempFolder folder;
    const std::string file = folder.write("photos.jpg", "not a folder");
    const struct {
        std::string library;
        std::string message; // empty: no error
    } cases[] = {
        {"", ""},
        {folder.path(), ""},
        {folder.file("missing"),
         "The photo library folder " + folder.file("missing") + " does not exist."},
        {file, "The photo library " + file + " is a file, not a folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        PHPhotoLibrary::configure(c.library, PHAccessAnswer::Granted);
        const auto error = PHPhotoLibrary::libraryFolderError();
        if (c.message.empty()) {
            EXPECT_FALSE(error);
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), PHPhotosErrorDomain);
        EXPECT_EQ(error->code(), PHPhotosErrorLibraryFolderUnavailable);
        EXPECT_EQ(error->localizedDescription(), c.message);
    }
}

// Running only the main loop neither calls the handler nor decides the status; both happen when
// the global pool runs.
TEST_F(PHPhotoLibraryTest, TheHandlerRunsOnAGlobalQueue) {
    bool answered = false;
    PHPhotoLibrary::requestAuthorization([&](Status) { answered = true; });
    environment_.runMainLoopUntilIdle();
    EXPECT_FALSE(answered) << "not on the main queue";
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), Status::NotDetermined)
        << "decided when the question is answered";
    GlobalThreadPool::shared().runAllTasks();
    EXPECT_TRUE(answered);
}

// With the environment's own queue settings, the handler is still observed off the main thread.
TEST(PHPhotoLibraryThreadTest, TheHandlerRunsOffTheMainThread) {
    TaskEnvironment environment;
    TestHome home;
    std::optional<bool> onMain;
    PHPhotoLibrary::requestAuthorization([&](Status) { onMain = NSThread::isMainThread(); });
    environment.runUntilIdle();
    ASSERT_TRUE(onMain.has_value());
    EXPECT_FALSE(*onMain);
}

} // namespace
