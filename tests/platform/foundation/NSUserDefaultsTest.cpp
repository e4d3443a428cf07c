#include "platform/foundation/NSUserDefaults.h"

#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/PlistStructureCheck.h"

#include "tests/platform/foundation/BinaryPlistBuilder.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A fresh home and a bundle named "com.example.prefs", so the defaults live in a known file.
class NSUserDefaultsTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.write("App.app/Info.plist",
                      "<plist><dict><key>CFBundleIdentifier</key><string>com.example.prefs</string>"
                      "</dict></plist>");
        NSBundle::setMainBundlePath(folder_.file("App.app"));
        NSSetHomeDirectory(folder_.file("home"));
        NSUserDefaults::resetForTesting();
        NSLogSetSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        NSUserDefaults::resetForTesting();
        NSLogSetSink(nullptr);
    }

    std::string preferencesFolder() const { return folder_.file("home/Library/Preferences"); }
    std::string preferencesFile() const { return preferencesFolder() + "/com.example.prefs.plist"; }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(preferencesFolder())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder_;
    std::vector<std::string> log_;
};

TEST_F(NSUserDefaultsTest, ValuesPersistAcrossARelaunch) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults, NSUserDefaults::standardUserDefaults());
    EXPECT_TRUE(defaults->objectForKey("missing").isNull());
    defaults->setBoolForKey(true, "flag");
    defaults->setIntegerForKey(-9000000000, "count");
    defaults->setFloatForKey(0.25f, "volume");
    defaults->setDoubleForKey(0.1, "ratio");
    defaults->setObjectForKey("hello", "name");
    defaults->setObjectForKey(PlistValue::Array{1, "two"}, "list");
    defaults->setObjectForKey(1, "gone");
    defaults->removeObjectForKey("gone");
    defaults->setObjectForKey("x", "alsoGone");
    defaults->setObjectForKey(PlistValue(), "alsoGone");
    ASSERT_TRUE(defaults->synchronize());

    NSUserDefaults::resetForTesting();
    auto relaunched = NSUserDefaults::standardUserDefaults();
    EXPECT_NE(relaunched, defaults);
    EXPECT_TRUE(relaunched->boolForKey("flag"));
    EXPECT_EQ(relaunched->integerForKey("count"), -9000000000);
    EXPECT_EQ(relaunched->floatForKey("volume"), 0.25f);
    EXPECT_EQ(relaunched->doubleForKey("ratio"), 0.1);
    EXPECT_EQ(relaunched->stringForKey("name"), "hello");
    EXPECT_EQ(relaunched->objectForKey("list"), PlistValue(PlistValue::Array{1, "two"}));
    EXPECT_EQ(relaunched->dictionaryRepresentation().size(), 6u);
    EXPECT_TRUE(relaunched->objectForKey("gone").isNull());
    EXPECT_TRUE(log_.empty());
}

TEST_F(NSUserDefaultsTest, ReadsConvertLoosely) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectForKey("42", "text");
    defaults->setObjectForKey(2.5, "real");
    defaults->setObjectForKey(PlistValue::Array{}, "list");
    EXPECT_EQ(defaults->integerForKey("text"), 42);
    EXPECT_TRUE(defaults->boolForKey("text"));
    EXPECT_EQ(defaults->stringForKey("real"), "2.5");
    EXPECT_EQ(defaults->integerForKey("real"), 2);
    EXPECT_EQ(defaults->stringForKey("list"), "");
    EXPECT_FALSE(defaults->boolForKey("missing"));
    EXPECT_EQ(defaults->doubleForKey("missing"), 0.0);
}

TEST_F(NSUserDefaultsTest, WritesOnlyWhatChanged) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Nothing changed yet: no file is made.
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_FALSE(fs::exists(preferencesFile()));
    defaults->setIntegerForKey(1, "a");
    ASSERT_TRUE(defaults->synchronize());
    fs::remove(preferencesFile());
    // Setting the same value again is no change.
    defaults->setIntegerForKey(1, "a");
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_FALSE(fs::exists(preferencesFile()));
}

TEST_F(NSUserDefaultsTest, DamagedFilesAreKeptAsideAndDefaultsStartEmpty) {
    auto valid = NSPropertyListSerialization::dataWithPropertyList(
        PlistValue::Dictionary{{"key", "value"}}, NSPropertyListFormat::Binary, nullptr);
    ASSERT_TRUE(valid.has_value());
    const std::string truncated(valid->begin(), valid->begin() + 20);
    // Nested 200,000 deep (megabytes): reading or freeing it would overflow the stack, on
    // every launch, until it is moved aside.
    const auto nestedBinary = BinaryPlistBuilder::nestedArrays(200000);
    std::string nestedXML = "<plist>";
    for (int i = 0; i < 200000; ++i) {
        nestedXML += "<array>";
    }
    const std::string damaged[] = {
        "this is not a property list",
        truncated,
        "<plist><array><integer>1</integer></array></plist>", // not a dictionary
        std::string(nestedBinary.begin(), nestedBinary.end()),
        nestedXML,
    };
    std::vector<std::string> expected = {"com.example.prefs.plist"};
    for (const auto& contents : damaged) {
        folder_.write("home/Library/Preferences/com.example.prefs.plist", contents);
        NSUserDefaults::resetForTesting();
        auto defaults = NSUserDefaults::standardUserDefaults();
        EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
        // Writing new settings never overwrites the damaged file's copy.
        defaults->setObjectForKey("fresh", "key");
        ASSERT_TRUE(defaults->synchronize());
        expected.push_back(expected.size() == 1 ? "com.example.prefs.plist.corrupt"
                                                : "com.example.prefs.plist.corrupt." +
                                                      std::to_string(expected.size() - 1));
        EXPECT_EQ(TempFolder::read(preferencesFolder() + "/" + expected.back()), contents);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(), expected);
    EXPECT_EQ(log_.size(), 2 * std::size(damaged)); // each: what was wrong, and where it was kept
}

// A file too large for real preferences is not read: it is kept aside like a damaged one,
// at once, whatever it holds (here a setting and then 90 MB of nothing, which would read
// well), and the defaults start empty. One at the limit still loads.
TEST_F(NSUserDefaultsTest, OversizedFilesAreKeptAsideUnread) {
    const std::string xml = "<plist><dict><key>a</key><true/></dict></plist>";
    auto binaryOfLength = [](size_t length) {
        // The bytes around a large data value do not change with its length.
        auto encode = [](size_t dataLength) {
            auto data = NSPropertyListSerialization::dataWithPropertyList(
                PlistValue::Dictionary{{"a", PlistValue::Data(dataLength, 7)}},
                NSPropertyListFormat::Binary, nullptr);
            return std::string(data->begin(), data->end());
        };
        const size_t around = encode(length / 2).size() - length / 2;
        return encode(length - around);
    };
    const struct {
        const char* name;
        size_t length;
        std::string start;
        bool loads;
    } cases[] = {
        {"90 MB", size_t{90} << 20, xml, false},
        {"binary over the limit", NSUserDefaults::kMaxFileLength + 1,
         binaryOfLength(NSUserDefaults::kMaxFileLength + 1), false},
        {"binary at the limit", NSUserDefaults::kMaxFileLength,
         binaryOfLength(NSUserDefaults::kMaxFileLength), true},
        {"XML over its own limit", PlistStructureCheck::kMaxXMLLength + 1, xml, false},
        {"XML at its limit", PlistStructureCheck::kMaxXMLLength, xml, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(preferencesFolder());
        log_.clear();
        const std::string path =
            folder_.write("home/Library/Preferences/com.example.prefs.plist", c.start);
        // Padded with zeros (a sparse file) or spaces (XML's limit counts every byte).
        if (c.length > PlistStructureCheck::kMaxXMLLength + 1) {
            fs::resize_file(path, c.length);
        } else {
            std::ofstream(path, std::ios::app) << std::string(c.length - c.start.size(), ' ');
        }
        ASSERT_EQ(fs::file_size(path), c.length);

        NSUserDefaults::resetForTesting();
        auto defaults = NSUserDefaults::standardUserDefaults();
        EXPECT_EQ(defaults->dictionaryRepresentation().size(), c.loads ? 1u : 0u);
        if (c.loads) {
            EXPECT_TRUE(log_.empty());
            EXPECT_EQ(folderEntries(), (std::vector<std::string>{"com.example.prefs.plist"}));
            continue;
        }
        ASSERT_EQ(log_.size(), 2u);
        EXPECT_NE(log_[0].find("are damaged"), std::string::npos) << log_[0];
        EXPECT_NE(log_[0].find("larger than"), std::string::npos) << log_[0];
        EXPECT_EQ(folderEntries(), (std::vector<std::string>{"com.example.prefs.plist.corrupt"}));
        EXPECT_EQ(fs::file_size(path + ".corrupt"), c.length);
    }
}

// Two hundred thousand settings load whole, and the launch's save of one more keeps them.
TEST_F(NSUserDefaultsTest, ManySettingsLoadAndSave) {
    const int count = 200000;
    PlistValue::Dictionary many;
    for (int i = 0; i < count; ++i) {
        many.emplace_hint(many.end(), "key" + std::to_string(i), i);
    }
    auto data = NSPropertyListSerialization::dataWithPropertyList(
        many, NSPropertyListFormat::Binary, nullptr);
    ASSERT_TRUE(data.has_value());
    folder_.write("home/Library/Preferences/com.example.prefs.plist",
                  std::string(data->begin(), data->end()));

    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->dictionaryRepresentation().size(), size_t{count});
    EXPECT_EQ(defaults->integerForKey("key0"), 0);
    EXPECT_EQ(defaults->integerForKey("key199999"), 199999);
    defaults->setIntegerForKey(1, "launches");
    ASSERT_TRUE(defaults->synchronize());

    NSUserDefaults::resetForTesting();
    auto relaunched = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(relaunched->dictionaryRepresentation().size(), size_t{count + 1});
    EXPECT_EQ(relaunched->integerForKey("key123456"), 123456);
    EXPECT_EQ(relaunched->integerForKey("launches"), 1);
    EXPECT_TRUE(log_.empty());
}

TEST_F(NSUserDefaultsTest, FailedWriteKeepsTheOldFile) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectForKey("old", "key");
    ASSERT_TRUE(defaults->synchronize());
    const std::string before = TempFolder::read(preferencesFile());

    // The preferences folder disappears and its name is taken by a file.
    fs::rename(preferencesFolder(), folder_.file("saved"));
    folder_.write("home/Library/Preferences", "in the way");
    defaults->setObjectForKey("new", "key");
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_EQ(log_.size(), 1u);

    // With the folder back the unsaved change is still pending and gets written.
    fs::remove(preferencesFolder());
    fs::rename(folder_.file("saved"), preferencesFolder());
    EXPECT_EQ(TempFolder::read(preferencesFile()), before);
    EXPECT_TRUE(defaults->synchronize());
    NSUserDefaults::resetForTesting();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("key"), "new");
}

TEST_F(NSUserDefaultsTest, TargetTakenByAFolderFailsCleanly) {
    fs::create_directories(preferencesFile());
    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
    defaults->setBoolForKey(true, "flag");
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_TRUE(fs::is_directory(preferencesFile()));
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"com.example.prefs.plist"}));
}

// A write killed before its rename leaves its temporary beside the preferences: the next
// start removes it, but not one a write still holds (another process's, under way), nor
// anything else named alike: another file's temporary, a link, a file of the user's.
TEST_F(NSUserDefaultsTest, TheNextStartRemovesWhatAWriteCutOffLeftAndNothingElse) {
    const std::string target = "com.example.prefs.plist";
    // As NSData names a temporary of a write of `file`.
    const auto temporaryOf = [](const std::string& file, const std::string& letters) {
        return "." + file + ".mixphotos-" + letters;
    };
    const std::string cutOff = temporaryOf(target, "a1B2c3");
    const std::string underWay = temporaryOf(target, "d4E5f6");
    const std::string link = temporaryOf(target, "g7H8i9");
    const std::string otherFiles = temporaryOf("other.plist", "j1K2l3");
    for (const auto& name : {cutOff, underWay, link}) {
        ASSERT_EQ(NSData::atomicWriteTargetName(name), target) << name;
    }
    folder_.write("home/Library/Preferences/" + cutOff, "<plist><dict/>");
    folder_.write("home/Library/Preferences/" + underWay, "<plist><dict/>");
    folder_.write("home/Library/Preferences/" + otherFiles, "<plist/>");
    folder_.write("home/Library/Preferences/" + target + ".backup", "the user's");
    folder_.write("outside", "not ours");
    fs::create_symlink(folder_.file("outside"), preferencesFolder() + "/" + link);
    // Held as a write holds its temporary until the rename.
    const int held = ::open((preferencesFolder() + "/" + underWay).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(NSUserDefaults::standardUserDefaults());
    ::close(held);
    auto expected = std::vector<std::string>{target + ".backup", otherFiles, underWay, link};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(), expected);
    EXPECT_EQ(TempFolder::read(folder_.file("outside")), "not ours");
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find(cutOff), std::string::npos) << log_[0];
}

// Saves asked for in the background leave the asking thread at once, and the calls made
// before the save starts share it: one write with the last values.
TEST_F(NSUserDefaultsTest, BackgroundSavesLeaveTheCallerAndCoalesce) {
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (int i = 1; i <= 3; ++i) {
        defaults->setIntegerForKey(i, "count");
        defaults->synchronizeInBackground();
    }
    EXPECT_FALSE(fs::exists(preferencesFile()));
    EXPECT_EQ(GlobalThreadPool::shared().pendingTaskCount(), 1u);
    ASSERT_TRUE(GlobalThreadPool::shared().runNextTask());
    ASSERT_TRUE(fs::exists(preferencesFile()));

    // A change after that save starts queues a save of its own.
    defaults->setIntegerForKey(4, "count");
    defaults->synchronizeInBackground();
    EXPECT_EQ(GlobalThreadPool::shared().pendingTaskCount(), 1u);
    environment.runUntilIdle();
    NSUserDefaults::resetForTesting();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("count"), 4);
}

TEST_F(NSUserDefaultsTest, ConcurrentUseIsSafe) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([defaults, t] {
            for (int i = 0; i < 200; ++i) {
                defaults->setIntegerForKey(i, "key" + std::to_string(t));
                defaults->integerForKey("key" + std::to_string((t + 1) % 4));
                if (i % 50 == 0) {
                    defaults->synchronize();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(defaults->synchronize());
    NSUserDefaults::resetForTesting();
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("key" + std::to_string(t)),
                  199);
    }
}

} // namespace
