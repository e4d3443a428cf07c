// The count of a home's web folders: each change is taken in as it happens, on the count's
// own thread, and what passes the bound is reported with the store that grew and the origin
// WebKit gave it; links are never followed, and a folder that goes takes its count with it.
#include "platform/webkit/WebKitStorageCount.h"

#include "tests/support/SpinUntil.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHome.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Origin = WebKitStorageCount::Origin;

// An `origin` file as WebKit writes it: the page's origin, then the storing one's.
std::string originFile(const Origin& top, const Origin& origin) {
    std::string file;
    for (const Origin* o : {&top, &origin}) {
        for (const std::string* text : {&o->scheme, &o->host}) {
            const auto length = static_cast<uint32_t>(text->size());
            file.append(reinterpret_cast<const char*>(&length), 4);
            file.push_back('\1');
            file += *text;
        }
        file.push_back(o->port == 0 ? '\0' : '\1');
        if (o->port != 0) {
            const auto port = static_cast<uint16_t>(o->port);
            file.append(reinterpret_cast<const char*>(&port), 2);
        }
    }
    return file;
}

void writeFile(const fs::path& path, size_t bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

TEST(WebKitStorageCountTest, FolderNamesAndOriginFilesTellTheOrigin) {
    struct Case {
        const char* name;
        std::optional<Origin> origin;
    };
    const Case cases[] = {
        {"http_127.0.0.1_8080", Origin{"http", "127.0.0.1", 8080}},
        {"https_adx.zivido.com_0", Origin{"https", "adx.zivido.com", 0}},
        {"http_under_score.example_80", Origin{"http", "under_score.example", 80}},
        {"salt", std::nullopt},
        {"http_example.com_", std::nullopt},
        {"http_example.com_x80", std::nullopt},
        {"http_example.com_9999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Origin::fromFolderName(c.name), c.origin) << c.name;
    }
    // As WebKit wrote it for a frame of 127.0.0.10:1 in its own page.
    const std::string written("\x04\0\0\0\x01http\x0a\0\0\0\x01"
                              "127.0.0.10\x01\x01\0"
                              "\x04\0\0\0\x01http\x0a\0\0\0\x01"
                              "127.0.0.10\x01\x01\0",
                              54);
    const auto pair = WebKitStorageCount::originsOf(written);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->top, (Origin{"http", "127.0.0.10", 1}));
    EXPECT_EQ(pair->origin, (Origin{"http", "127.0.0.10", 1}));
    const Origin top{"https", "news.example", 0};
    const Origin frame{"https", "adx.zivido.com", 8443};
    const auto framed = WebKitStorageCount::originsOf(originFile(top, frame));
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->top, top);
    EXPECT_EQ(framed->origin, frame);
    EXPECT_EQ(framed->origin.url(), "https://adx.zivido.com:8443");
    // Cut short, or a length past the file: nothing.
    EXPECT_FALSE(WebKitStorageCount::originsOf(written.substr(0, 40)));
    EXPECT_FALSE(WebKitStorageCount::originsOf(std::string("\xff\xff\xff\x0f\x01http", 9)));
}

class WebKitStorageCountFolders : public ::testing::Test {
protected:
    fs::path data() const { return fs::path(home_.path()) / "Library" / "WebKit"; }
    fs::path caches() const { return fs::path(home_.path()) / "Library" / "Caches" / "WebKit"; }
    fs::path temporary() const { return fs::path(temporary_.path()); }

    // A count of the three folders with `bound`, its reports kept.
    void startCount(uint64_t bound) {
        fs::create_directories(data());
        fs::create_directories(caches());
        count_.emplace(
            std::vector<WebKitStorageCount::Root>{
                {data().string(), WebKitStorageCount::Kind::Data},
                {caches().string(), WebKitStorageCount::Kind::Caches},
                {temporary().string(), WebKitStorageCount::Kind::Temporary}},
            bound, [this](WebKitStorageCount::Report report) {
                reports_.push_back(std::move(report));
                reportThreads_.push_back(std::this_thread::get_id());
            });
        ASSERT_TRUE(turnMainContextUntil([&] { return count_->started(); }));
    }
    void countWhatComesAndGoes();
    // Lets the count's time pass, as it reads again now and then what it cannot watch.
    bool countComesTo(uint64_t bytes) {
        return turnMainContextUntil([&] {
            environment_.mockClock().advance(1);
            return count_->total() == bytes;
        });
    }
    // The last report once one shows what `shows` asks: the count is nudged with a change in
    // the meanwhile (a report comes only with a change after the last one was heard).
    const WebKitStorageCount::Report*
    reportShowing(const std::function<bool(const WebKitStorageCount::Report&)>& shows) {
        size_t nudge = 0;
        const bool shown = turnMainContextUntil([&] {
            if (!reports_.empty() && shows(reports_.back())) {
                return true;
            }
            writeFile(data() / "nudge", ++nudge);
            return false;
        });
        return shown ? &reports_.back() : nullptr;
    }

    TaskEnvironment environment_;
    TestHome home_;
    TempFolder temporary_;
    std::optional<WebKitStorageCount> count_;
    std::vector<WebKitStorageCount::Report> reports_;
    std::vector<std::thread::id> reportThreads_;
};

// The report is heard on the main thread even when the count passes the bound while the main
// thread is busy outside its loop (the owner then stops pages through WebKit, which allows
// that on the main thread only).
TEST_F(WebKitStorageCountFolders, AReportIsHeardOnTheMainThreadWhateverItIsDoing) {
    constexpr uint64_t kBound = 1024;
    startCount(kBound);
    for (size_t round = 1; round <= 5; ++round) {
        writeFile(data() / "localstorage" / "http_127.0.0.1_1.localstorage", (round + 1) * kBound);
        // Busy outside the loop until the count has taken the write in (and sent its
        // report).
        ASSERT_TRUE(spinUntil([&] { return count_->total() > round * kBound; },
                              "the count to take the write in"));
        ASSERT_TRUE(turnMainContextUntil([&] { return reports_.size() >= round; }));
    }
    for (const auto& thread : reportThreads_) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
}

// What was there at the start is counted, not reported as stored; a write past the bound is
// reported with its store and origin, the idle store with none of the growth.
TEST_F(WebKitStorageCountFolders, AWritePastTheBoundIsReportedWithTheStoreThatGrew) {
    constexpr size_t kKiB = 1024;
    writeFile(data() / "databases" / "indexeddb" / "v1" / "http_127.0.0.1_2" / "db" /
                  "IndexedDB.sqlite3",
              512 * kKiB);
    startCount(1024 * kKiB);
    EXPECT_TRUE(countComesTo(512 * kKiB));
    EXPECT_TRUE(reports_.empty());
    const Origin top{"http", "127.0.0.1", 1};
    const Origin frame{"http", "adx.zivido.com", 0};
    const fs::path store = caches() / "CacheStorage" / "HASH";
    fs::create_directories(store);
    std::ofstream(store / "origin", std::ios::binary) << originFile(top, frame);
    writeFile(store / "Version 16" / "Records" / "R1", 768 * kKiB);
    ASSERT_TRUE(turnMainContextUntil([&] { return !reports_.empty(); }));
    const auto& report = reports_.front();
    EXPECT_GT(report.total, 1024 * kKiB);
    ASSERT_EQ(report.stores.size(), 2u);
    for (const auto& counted : report.stores) {
        if (counted.path == store.string()) {
            EXPECT_EQ(counted.top, top);
            EXPECT_EQ(counted.origin, frame);
            // Heard as the write passes the bound, whether or not it went on.
            EXPECT_GT(counted.bytes, 512 * kKiB);
            EXPECT_GT(counted.grown, 0u);
        } else {
            EXPECT_EQ(counted.origin, (Origin{"http", "127.0.0.1", 2}));
            EXPECT_EQ(counted.grown, 0u);
        }
    }
}

// A link leads nowhere the count goes; the temporary folder is counted; a store that goes
// takes its count with it, down to what is left. So too where no change events can be had
// and the folders are read again now and then.
TEST_F(WebKitStorageCountFolders, LinksAreNotFollowedAndWhatGoesIsNoLongerCounted) {
    for (const bool events : {true, false}) {
        SCOPED_TRACE(events ? "change events" : "read again");
        WebKitStorageCount::setChangeEventsForTesting(events);
        countWhatComesAndGoes();
        count_.reset();
        fs::remove_all(data());
        fs::remove_all(caches());
    }
}

void WebKitStorageCountFolders::countWhatComesAndGoes() {
    constexpr size_t kKiB = 1024;
    TempFolder outside;
    writeFile(fs::path(outside.path()) / "big", 4096 * kKiB);
    startCount(uint64_t{1} << 30);
    fs::create_symlink(outside.path(), data() / "linked");
    fs::create_symlink(fs::path(outside.path()) / "big", caches() / "big");
    writeFile(temporary() / "Blob-AAAAAA", 256 * kKiB);
    EXPECT_TRUE(countComesTo(256 * kKiB));
    const fs::path store = data() / "storage" / "A" / "B";
    for (int i = 0; i < 50; ++i) {
        writeFile(store / "IndexedDB" / ("db" + std::to_string(i)) / "records", 4 * kKiB);
    }
    EXPECT_TRUE(countComesTo(456 * kKiB));
    fs::remove_all(data() / "storage");
    EXPECT_TRUE(countComesTo(256 * kKiB));
    fs::remove(temporary() / "Blob-AAAAAA");
    EXPECT_TRUE(countComesTo(0));
    EXPECT_TRUE(reports_.empty());
}

// Where the user's share of watches runs out (other programs take from it too), the folders
// left unwatched are read again as the count's time passes, and only then: the folders it
// watches are still heard at once, and a writer in an unwatched store is still reported past
// the bound.
TEST_F(WebKitStorageCountFolders, FoldersLeftUnwatchedAreReadAgainAsTimePasses) {
    constexpr size_t kKiB = 1024;
    const fs::path store = data() / "databases" / "indexeddb" / "v1" / "http_127.0.0.1_3";
    writeFile(store / "IndexedDB.sqlite3", 4 * kKiB);
    // The data folder takes the one watch there is: the store's folders, the caches' and the
    // temporary one are left unwatched.
    WebKitStorageCount::setWatchesAtMostForTesting(1);
    startCount(512 * kKiB);
    EXPECT_EQ(count_->total(), 4 * kKiB);
    writeFile(store / "IndexedDB.sqlite3-wal", 600 * kKiB);
    writeFile(data() / "state", 8 * kKiB);
    // With no time passed, what the watched folder heard is taken in, and nothing else.
    ASSERT_TRUE(turnMainContextUntil([&] { return count_->total() >= 12 * kKiB; }));
    EXPECT_EQ(count_->total(), 12 * kKiB);
    EXPECT_TRUE(reports_.empty());
    ASSERT_TRUE(countComesTo(612 * kKiB));
    const auto* report = reportShowing([&](const auto& report) {
        return std::any_of(report.stores.begin(), report.stores.end(),
                           [&](const auto& counted) { return counted.path == store.string(); });
    });
    ASSERT_TRUE(report);
    ASSERT_EQ(report->stores.size(), 1u);
    EXPECT_EQ(report->stores[0].origin, (Origin{"http", "127.0.0.1", 3}));
    EXPECT_EQ(report->stores[0].bytes, 604 * kKiB);
    EXPECT_GT(reports_.front().stores.at(0).grown, 0u) << "the first report names the writer";
    // Unwatched folders that go, or come, are read again too.
    fs::remove(data() / "nudge");
    fs::remove_all(data() / "databases");
    writeFile(caches() / "CacheStorage" / "HASH" / "Records" / "R1", 16 * kKiB);
    EXPECT_TRUE(countComesTo(24 * kKiB));
}

// A folder renamed is still heard under its new name, whichever way the two names sort, and
// so is what it holds.
TEST_F(WebKitStorageCountFolders, ARenamedFolderIsStillHeard) {
    constexpr size_t kKiB = 1024;
    const fs::path stores = data() / "storage" / "SALTED";
    writeFile(stores / "mm" / "IndexedDB" / "records", 4 * kKiB);
    startCount(uint64_t{1} << 30);
    uint64_t total = 4 * kKiB;
    std::string name = "mm";
    for (const char* renamed : {"aa", "zz"}) {
        SCOPED_TRACE(renamed);
        fs::rename(stores / name, stores / renamed);
        name = renamed;
        // Taken in with everything before it: a file of another watched folder.
        writeFile(temporary() / ("Blob-" + name), 4 * kKiB);
        total += 4 * kKiB;
        ASSERT_TRUE(countComesTo(total));
        writeFile(stores / name / ("more-" + name), 8 * kKiB);
        writeFile(stores / name / "IndexedDB" / ("more-" + name), 8 * kKiB);
        total += 16 * kKiB;
        ASSERT_TRUE(turnMainContextUntil([&] { return count_->total() == total; }, 5))
            << count_->total();
    }
}

// A file is counted with the store of its newest name: a Blob record WebKit writes in its
// temporary folder and then moves, or links, into an origin's store is that store's from then
// on, as growth; moved out of the counted folders, it is counted no more.
TEST_F(WebKitStorageCountFolders, AFileMovedOrLinkedIntoAStoreIsCountedWithIt) {
    constexpr size_t kKiB = 1024;
    const fs::path store = data() / "databases" / "indexeddb" / "v1" / "http_127.0.0.1_4";
    TempFolder outside;
    enum class Way { Moved, Linked, MovedOut };
    for (const Way way : {Way::Moved, Way::Linked, Way::MovedOut}) {
        SCOPED_TRACE(static_cast<int>(way));
        fs::create_directories(store / "blobs");
        reports_.clear();
        startCount(1024 * kKiB);
        const fs::path blob = temporary() / "Blob-1";
        writeFile(blob, 2048 * kKiB);
        ASSERT_TRUE(countComesTo(2048 * kKiB));
        ASSERT_TRUE(turnMainContextUntil([&] { return !reports_.empty(); }));
        EXPECT_EQ(reports_.back().temporary, 2048 * kKiB);
        if (way == Way::MovedOut) {
            fs::rename(blob, fs::path(outside.path()) / "Blob-1");
            EXPECT_TRUE(countComesTo(0));
        } else {
            if (way == Way::Moved) {
                fs::rename(blob, store / "blobs" / "1");
            } else {
                fs::create_hard_link(blob, store / "blobs" / "1");
                fs::remove(blob);
            }
            const size_t before = reports_.size();
            const auto* report = reportShowing(
                [](const auto& report) { return report.temporary == 0 && !report.stores.empty(); });
            ASSERT_TRUE(report);
            ASSERT_EQ(report->stores.size(), 1u);
            EXPECT_EQ(report->stores[0].path, store.string());
            EXPECT_EQ(report->stores[0].bytes, 2048 * kKiB);
            const auto moved =
                std::find_if(reports_.begin() + static_cast<ptrdiff_t>(before), reports_.end(),
                             [](const auto& report) { return !report.stores.empty(); });
            EXPECT_GT(moved->stores[0].grown, 0u) << "the first report after the move";
        }
        count_.reset();
        fs::remove_all(data());
        fs::remove_all(fs::path(outside.path()) / "Blob-1");
    }
}

} // namespace
