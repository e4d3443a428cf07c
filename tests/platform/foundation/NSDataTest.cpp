#include "platform/foundation/NSData.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Above what any of these tests writes.
constexpr size_t kLongEnough = size_t{1} << 20;

std::optional<Bytes> readBack(const std::string& path) {
    const auto data = NSData::dataWithContentsOfFile(path, kLongEnough);
    return data ? std::optional<Bytes>(std::in_place, data->begin(), data->end()) : std::nullopt;
}

TEST(NSDataTest, ReadsWhatWasWritten) {
    TempFolder folder;
    Bytes bytes(200000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    std::string path = folder.file("blob.bin");
    ASSERT_TRUE(NSData::writeToFileAtomically(bytes, path));
    EXPECT_EQ(readBack(path), bytes);
    ASSERT_TRUE(NSData::writeToFileAtomically({}, path));
    EXPECT_EQ(readBack(path), Bytes{});
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(NSDataTest, AFileReportingNoSizeIsReadToItsEnd) {
    // The kernel's files report a size of 0 and hold text all the same.
    const auto status = NSData::dataWithContentsOfFile("/proc/self/status", kLongEnough);
    ASSERT_TRUE(status.has_value());
    const std::string text(status->begin(), status->end());
    EXPECT_EQ(text.rfind("Name:", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("\nVmPeak:"), std::string::npos);
    // The buffer was sized for nothing and grown: only what was read is kept.
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST(NSDataTest, UnreadablePlacesGiveNothing) {
    TempFolder folder;
    EXPECT_FALSE(NSData::dataWithContentsOfFile(folder.file("missing"), kLongEnough).has_value());
    EXPECT_FALSE(NSData::dataWithContentsOfFile(folder.path(), kLongEnough).has_value());
    EXPECT_FALSE(NSData::dataWithContentsOfFile("", kLongEnough).has_value());
}

TEST(NSDataTest, WhatIsNotARegularFileIsRefusedWithoutBeingRead) {
    TempFolder folder;
    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A writer keeps the pipe open with bytes in it: a reader that took the pipe for a file
    // would get some of them, where without a writer it would wait for one for ever.
    const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string bytes(64, 'p');
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    const std::string link = folder.file("link");
    std::filesystem::create_symlink(pipe, link);
    for (const std::string& path :
         {pipe, link, std::string("/dev/null"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(NSData::dataWithContentsOfFile(path, 2).has_value());
    }
    char left[128];
    EXPECT_EQ(::read(writer, left, sizeof left), ssize_t(bytes.size()))
        << "nothing was taken from the pipe";
    ::close(writer);
}

TEST(NSDataTest, FailedWriteLeavesTheOldFileAndNoLeftovers) {
    TempFolder folder;
    // The target is a folder: the rename fails after the data was written beside it.
    std::filesystem::create_directory(folder.file("taken"));
    EXPECT_FALSE(NSData::writeToFileAtomically({1, 2, 3}, folder.file("taken")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("taken")));
    // The folder does not exist: nothing can be written.
    EXPECT_FALSE(NSData::writeToFileAtomically({1}, folder.file("no/such/file")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    std::string path = folder.write("keep.txt", "old");
    std::filesystem::permissions(path, std::filesystem::perms(0600));
    ASSERT_TRUE(NSData::writeToFileAtomically({'n', 'e', 'w'}, path));
    EXPECT_EQ(TempFolder::read(path), "new");
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));
}

TEST(NSDataTest, ATemporaryNameGivesTheFileItStandsFor) {
    const struct {
        std::string_view name;
        std::optional<std::string_view> target;
    } cases[] = {
        {".IMG_0002.png.mixphotos-a1B2c3", "IMG_0002.png"},
        {".notes.mixphotos-ZZZZZZ", "notes"},
        {".a.mixphotos-a1B2c3", "a"},
        {".IMG_0002.png.mixphotos-a1B2c", {}},   // not six letters or digits
        {".IMG_0002.png.mixphotos-a1B2c-", {}},  // nor here
        {".IMG_0002.png_mixphotos-a1B2c3", {}},  // no dot before the mark
        {".IMG_0002.png.mixphotosXa1B2c3", {}},  // nor its dash
        {"IMG_0002.png.mixphotos-a1B2c3", {}},   // not hidden
        {".IMG_0002.png.mixphotos-a1B2c3~", {}}, // more after it
        {"..mixphotos-a1B2c3", {}},              // no name it could stand for
        // A user's own hidden files, however much they look like a temporary without the
        // mark.
        {".IMG_0001.jpg.backup", {}},
        {".IMG_0002.png.a1B2c3", {}},
        {".", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NSData::atomicWriteTargetName(c.name), c.target);
    }
}

TEST(NSDataTest, AReadStopsAtItsBoundWhateverSizeTheFileSays) {
    TempFolder folder;
    // A sparse file of a terabyte: a reader sizing its buffer from the file's size asks for
    // all of it and the allocation aborts the program.
    const std::string huge = folder.file("huge.bin");
    ASSERT_EQ(::truncate(folder.write("huge.bin", "").c_str(), off_t{1} << 40), 0);
    const auto bounded = NSData::dataWithContentsOfFile(huge, 4096);
    ASSERT_TRUE(bounded.has_value());
    EXPECT_EQ(bounded->size(), 4097u) << "one byte past the bound says the file is longer";

    // A read asked to stop gives nothing, however much is left.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(NSData::dataWithContentsOfFile(huge, size_t{64} << 20, stop.get_token()));
    EXPECT_FALSE(
        NSData::dataWithContentsOfFile(folder.write("small.txt", "abc"), 3, stop.get_token()));
}

TEST(NSDataTest, ANewFileReplacesNothingThatIsThere) {
    TempFolder folder;
    const std::string outside = folder.write("outside.txt", "kept");
    const std::string file = folder.write("file.txt", "old");
    const std::string link = folder.file("link.txt");
    std::filesystem::create_symlink(outside, link);
    const std::string dangling = folder.file("dangling.txt");
    std::filesystem::create_symlink(folder.file("nowhere"), dangling);
    const std::string loop = folder.file("loop.txt");
    std::filesystem::create_symlink("loop.txt", loop);
    const std::string subfolder = folder.file("folder");
    std::filesystem::create_directory(subfolder);
    for (const std::string& path : {file, link, dangling, loop, subfolder}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(NSData::writeToNewFile({'n', 'e', 'w'}, path), NSData::NewFileResult::Taken);
    }
    EXPECT_EQ(TempFolder::read(file), "old");
    EXPECT_EQ(TempFolder::read(outside), "kept");
    EXPECT_FALSE(std::filesystem::exists(folder.file("nowhere")));

    // A name another process takes between the look and the write is not replaced either.
    const std::string raced = folder.file("raced.txt");
    NSData::setBeforeNewFilePlacedForTesting(
        [&](const std::string&) { folder.write("raced.txt", "theirs"); });
    EXPECT_EQ(NSData::writeToNewFile({'n', 'e', 'w'}, raced), NSData::NewFileResult::Taken);
    NSData::setBeforeNewFilePlacedForTesting(nullptr);
    EXPECT_EQ(TempFolder::read(raced), "theirs");

    const std::string fresh = folder.file("fresh.txt");
    EXPECT_EQ(NSData::writeToNewFile({'n', 'e', 'w'}, fresh), NSData::NewFileResult::Written);
    EXPECT_EQ(TempFolder::read(fresh), "new");
    EXPECT_EQ(std::filesystem::status(fresh).permissions(), std::filesystem::perms(0644));
    EXPECT_EQ(NSData::writeToNewFile({1}, folder.file("no/such/file")),
              NSData::NewFileResult::Failed);
    // Nothing but what the test made and the new file: no temporary is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 8);
}

TEST(NSDataTest, TheLongestWritableNameIsWrittenAndOneMoreIsNot) {
    TempFolder folder;
    const size_t longest = NSData::longestWritableName();
    EXPECT_EQ(longest, 237u) << "NAME_MAX less the temporary's mark";
    EXPECT_TRUE(NSData::writeToFileAtomically({1}, folder.file(std::string(longest, 'a'))));
    EXPECT_FALSE(NSData::writeToFileAtomically({1}, folder.file(std::string(longest + 1, 'b'))));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

} // namespace
