// What a page stores lies in the home the web view was made in: under the home's Library,
// and out of reach of a page in another home (each home's views share a context of their
// own; WebKit's default one would keep it all in the user's folders, for every home). And
// it is bounded: a page that stores or fetches without end leaves the home small.
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "platform/webkit/WebKitHomeContext.h"
#include "platform/webkit/WebKitStorageBudget.h"
#include "platform/webkit/WebKitStorageCount.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestRunFolder.h"
#include "tests/support/webkit/MainContextWait.h"
#include "tests/support/webkit/RecordingWebViewDelegate.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using ::testing::StartsWith;

namespace {

// A page of one origin, the same in either home.
constexpr const char* kStoringPageURL = "http://127.0.0.1:1/page/";

class HomePage {
public:
    // A page of a web process of its own, or of the one `sharedProcess` names.
    explicit HomePage(const std::string& html = "<p>page</p>",
                      const std::string& baseURL = kStoringPageURL,
                      const std::string& sharedProcess = "")
        : webView_(
              UIWebView::initWithFrameSharedWebProcess(CGRectMake(0, 0, 200, 100), sharedProcess)) {
        webView_->setDelegate(delegate_);
        window_->addSubview(webView_);
        webView_->loadHTMLStringBaseURL(html, NSURL::URLWithString(baseURL));
    }
    bool waitUntilLoaded() {
        return turnMainContextUntil([&] { return logHas("finish") || logHas("fail -1"); }) &&
               logHas("finish");
    }
    // The first navigation the page asked for whose URL begins with `prefix` (the page's
    // messages), once it came; empty if none came within `seconds`.
    std::string waitUntilAsked(const std::string& prefix, double seconds = 30) {
        std::string asked;
        turnMainContextUntil(
            [&] {
                for (const std::string& line : delegate_->log) {
                    if (line.starts_with("ask " + prefix)) {
                        asked = line.substr(4, line.rfind(' ') - 4);
                        return true;
                    }
                }
                return false;
            },
            seconds);
        return asked;
    }
    // A new load of the view (an ad's refresh).
    void load(const std::string& html, const std::string& baseURL) {
        webView_->loadHTMLStringBaseURL(html, NSURL::URLWithString(baseURL));
    }
    std::string run(const std::string& script) {
        return webView_->stringByEvaluatingJavaScriptFromString(script);
    }
    // Whether the page asked for a navigation whose URL begins with `prefix`.
    bool hasAsked(const std::string& prefix) const {
        return std::any_of(
            delegate_->log.begin(), delegate_->log.end(),
            [&](const std::string& line) { return line.starts_with("ask " + prefix); });
    }
    // Why the page went, each time it did.
    const std::vector<UIWebViewPageEnd>& pageEnds() const { return delegate_->pageEnds; }
    bool ended() const { return !delegate_->pageEnds.empty(); }
    size_t finishedLoads() const {
        return static_cast<size_t>(
            std::count(delegate_->log.begin(), delegate_->log.end(), std::string("finish")));
    }
    bool logHas(const std::string& line) const {
        return std::find(delegate_->log.begin(), delegate_->log.end(), line) !=
               delegate_->log.end();
    }

private:
    std::shared_ptr<UIWindow> window_ = UIWindow::initWithFrame(CGRectMake(0, 0, 200, 100));
    std::shared_ptr<RecordingWebViewDelegate> delegate_ = [] {
        auto delegate = std::make_shared<RecordingWebViewDelegate>();
        delegate->refuse = [](const std::string& url) { return url.starts_with("zmsg:"); };
        return delegate;
    }();
    std::shared_ptr<UIWebView> webView_;
};

// The bytes of the regular files under `folder`, a file of several names counted once (the
// engine's HTTP cache links each body into its entry).
uintmax_t bytesUnder(const std::filesystem::path& folder) {
    uintmax_t bytes = 0;
    std::set<std::pair<dev_t, ino_t>> counted;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        struct stat file {};
        if (lstat(it->path().c_str(), &file) == 0 && S_ISREG(file.st_mode) &&
            counted.emplace(file.st_dev, file.st_ino).second) {
            bytes += static_cast<uintmax_t>(file.st_size);
        }
    }
    return bytes;
}

// Whether a file whose path names the page's local storage lies under `folder`.
bool holdsLocalStorage(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string path = it->path().string();
        std::transform(path.begin(), path.end(), path.begin(), ::tolower);
        if (it->is_regular_file() && path.find("localstorage") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(WebKitHomeContextTest, APagesLocalStorageLiesInItsHomeAndStaysThere) {
    TaskEnvironment environment;
    {
        TestHome home;
        HomePage page;
        ASSERT_TRUE(page.waitUntilLoaded());
        EXPECT_EQ(page.run("localStorage.setItem('id', 'first'); localStorage.getItem('id')"),
                  "first");
        const auto data =
            std::filesystem::path(home.path()) / "Library" / WebKitHomeContext::kFolderName;
        EXPECT_TRUE(turnMainContextUntil([&] { return holdsLocalStorage(data); }));
    }
    TestHome other;
    HomePage page;
    ASSERT_TRUE(page.waitUntilLoaded());
    EXPECT_EQ(page.run("String(localStorage.getItem('id'))"), "null");
}

// The engine multiplies each ratio by the volume's size rounded up to whole GiB: what it
// allows a page then is the allowance asked, on volumes tiny and huge.
TEST(WebKitHomeContextTest, StorageRatiosGiveEachVolumeItsAllowance) {
    constexpr uint64_t MiB = uint64_t{1} << 20;
    constexpr uint64_t GiB = uint64_t{1} << 30;
    struct Case {
        const char* volume;
        std::optional<uint64_t> bytes;
        uint64_t originBytes;
        uint64_t totalBytes;
    };
    const Case cases[] = {
        {"not measured", std::nullopt, 0, 0},
        {"empty", 0, 0, 0},
        // An eighth of the volume for all pages, a quarter of that for one origin.
        {"100 MiB", 100 * MiB, 100 * MiB / 32, 100 * MiB / 8},
        {"1 GiB", GiB, 32 * MiB, 128 * MiB},
        {"80 GB", 80'000'000'000, 32 * MiB, 128 * MiB},
        {"1 PB", 1'000'000'000'000'000, 32 * MiB, 128 * MiB},
        {"the largest a volume can tell", UINT64_MAX, 32 * MiB, 128 * MiB},
    };
    for (const Case& c : cases) {
        const auto ratios = WebKitHomeContext::storageRatiosForVolume(c.bytes);
        const double units = std::ceil(static_cast<double>(c.bytes.value_or(0)) / GiB);
        const double measured = std::max(1.0, units) * GiB;
        EXPECT_GE(ratios.origin, 0) << c.volume;
        EXPECT_LE(ratios.total, 1) << c.volume;
        EXPECT_NEAR(ratios.origin * measured, static_cast<double>(c.originBytes), 1) << c.volume;
        EXPECT_NEAR(ratios.total * measured, static_cast<double>(c.totalBytes), 1) << c.volume;
    }
}

// A page that keeps 8 MB records in IndexedDB, one a transaction, until a write fails or it
// has written kRecordsAtMost of them (96 MB), then tells how it ended and how much it wrote.
constexpr int kRecordsAtMost = 12;
constexpr const char* kFillingPage = R"(<script>
    const record = new Uint8Array(8 << 20);
    let written = 0;
    const report = (outcome) => {
        location = 'zmsg://stored?outcome=' + outcome + '&written=' + written;
    };
    const opening = indexedDB.open('fill', 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore('records');
    opening.onerror = () => report('open-' + opening.error.name);
    opening.onsuccess = () => {
        const next = () => {
            if (written >= record.length * RECORDS) {
                return report('done');
            }
            const write = opening.result.transaction('records', 'readwrite');
            write.objectStore('records').put(record, written);
            write.oncomplete = () => { written += record.length; next(); };
            write.onabort = () => report(write.error ? write.error.name : 'abort');
        };
        next();
    };
</script>)";

TEST(WebKitHomeContextTest, APageFillingIndexedDBMeetsTheQuotaAndTheHomeStaysSmall) {
    TaskEnvironment environment;
    TestHome home;
    std::string html = kFillingPage;
    html.replace(html.find("RECORDS"), 7, std::to_string(kRecordsAtMost));
    std::string outcome;
    {
        HomePage page(html);
        ASSERT_TRUE(page.waitUntilLoaded());
        outcome = page.waitUntilAsked("zmsg://stored");
    }
    const uintmax_t homeBytes = bytesUnder(home.path());
    const std::string refused = "zmsg://stored?outcome=QuotaExceededError&written=";
    ASSERT_THAT(outcome, StartsWith(refused)) << "home " << homeBytes << " bytes";
    // A few records fit in one origin's allowance, and no more.
    const uint64_t written = std::stoull(outcome.substr(refused.size()));
    EXPECT_GE(written, uint64_t{8} << 20);
    EXPECT_LE(written, WebKitHomeContext::kOriginStorageBytes);
    EXPECT_LT(homeBytes, uintmax_t{50} << 20) << "written " << written;
}

// The budget the storage tests give the home, kept small so that crossing it is quick.
constexpr uint64_t kTestBudgetBytes = uint64_t{12} << 20;

// A page that stores 1 MB records without end, one after another, until a write fails
// (then it tells how): KIND is "blob" or "array" (IndexedDB records of either), "cache"
// (Cache API answers), "worker" (typed arrays from a worker it makes) or "empty frame"
// (typed arrays through the IndexedDB of an empty frame it makes).
constexpr const char* kStoringPage = R"(<script>
    const kind = 'KIND';
    const report = (outcome) => { location = 'zmsg://stored?outcome=' + outcome; };
    // IndexedDB records, through `factory`, in a store of Blobs or of typed arrays.
    const store = (factory, blobs, report) => {
        const bytes = new Uint8Array(1 << 20);
        let written = 0;
        const opening = factory.open('fill', 1);
        opening.onupgradeneeded = () => opening.result.createObjectStore('records');
        opening.onerror = () => report('open-' + opening.error.name);
        opening.onsuccess = () => {
            const next = () => {
                const write = opening.result.transaction('records', 'readwrite');
                write.objectStore('records').put(blobs ? new Blob([bytes]) : bytes, written);
                write.oncomplete = () => { ++written; next(); };
                write.onabort = () => report(write.error ? write.error.name : 'abort');
            };
            next();
        };
    };
    if (kind === 'cache') {
        const bytes = new Uint8Array(1 << 20);
        let written = 0;
        caches.open('fill').then((cache) => {
            const next = () => cache.put('/record/' + written++, new Response(bytes.slice()))
                .then(next, (error) => report(error.name));
            next();
        }, (error) => report('open-' + error.name));
    } else if (kind === 'worker') {
        const source = '(' + store + ')(indexedDB, false, () => {})';
        new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
    } else if (kind === 'empty frame') {
        // An empty frame of the page's origin, made by script: its own realm.
        const frame = document.createElement('iframe');
        document.documentElement.appendChild(frame);
        store(frame.contentWindow.indexedDB, false, report);
    } else {
        store(indexedDB, kind === 'blob', report);
    }
</script>)";

std::string storingPage(const std::string& kind) {
    std::string html = kStoringPage;
    html.replace(html.find("KIND"), 4, kind);
    return html;
}

// A page that keeps 1 MB in local storage once, and one that reads it back.
constexpr const char* kIdlePage = "<script>localStorage.setItem('kept', 'x'.repeat(1 << 20));"
                                  "location = 'zmsg://kept';</script>";
constexpr const char* kReadingPage =
    "<script>location = 'zmsg://read?' + (localStorage.getItem('kept') || '').length;</script>";
// An ad's frequency cap: a page that reads local storage every 50 ms and reaches for every
// store's object, writing nothing.
constexpr const char* kCapReadingPage = R"(<script>
    const look = () => {
        localStorage.getItem('cap');
        void localStorage.cap;
        sessionStorage.getItem('cap');
        void [indexedDB, caches, navigator.storage];
        setTimeout(look, 50);
    };
    look();
</script>)";
// Where the idle page is: the writers' host, another port.
constexpr const char* kIdlePageURL = "http://127.0.0.1:2/idle/";

// What the budget wrote (its lines only).
std::vector<std::string> budgetLines(const CapturedLog& log) {
    std::vector<std::string> lines;
    std::copy_if(log.lines().begin(), log.lines().end(), std::back_inserter(lines),
                 [](const std::string& line) { return line.starts_with("WebKitStorageBudget"); });
    return lines;
}

// The figure a line of the budget gives for what the home held, in MB ("(N MB of M MB)");
// none in a line without one.
std::optional<double> countedMegabytes(const std::string& line) {
    const size_t at = line.find(" MB of ");
    const size_t start = line.rfind('(', at);
    if (at == std::string::npos || start == std::string::npos) {
        return std::nullopt;
    }
    return std::stod(line.substr(start + 1, at - start - 1));
}

// What the home's web folders and WebKit's temporary folder hold.
uintmax_t webStorageBytes(const std::string& home) {
    return bytesUnder(std::filesystem::path(home) / "Library") +
           bytesUnder(WebKitStorageBudget::temporaryFolder());
}

// A home of the storage tests' small budget, its budget's lines captured, with the pages a
// test keeps beside its writers: an idle page of the writers' host on another port, which
// stored once, and the engine's page in the process it shares.
struct BudgetHome {
    struct SmallBudget {
        SmallBudget() { WebKitStorageBudget::setTotalBytesForTesting(kTestBudgetBytes); }
    };
    // Whether the idle page stored and the engine's page loaded.
    bool ready() {
        return idle.waitUntilAsked("zmsg://kept") == "zmsg://kept" && engine.waitUntilLoaded();
    }

    TaskEnvironment environment;
    SmallBudget budget;
    TestHome home;
    CapturedLog log;
    HomePage idle{kIdlePage, kIdlePageURL};
    HomePage engine{"<p>engine</p>", "http://127.0.0.9:1/engine/", "engine pages"};
};

// How far past the budget the home may be when the writers are stopped: by what they write
// while the budget hears of it and stops them (a web storage of 50 MB stays under 75 MB for
// one origin, under 100 MB for eight at once), not by a share of the budget.
constexpr double kOneOriginPastMB = 25;
constexpr double kOriginsPastMB = 50;

// Pages of one origin or of eight, each storing without end: Blob records (which WebKit's
// quota does not count and which pass through WebKit's temporary files), typed arrays
// (which no quota bounds across origins, also from a worker or through an empty frame the
// page makes, each a realm of its own) or Cache API answers (kept in folders named by a
// hash). Each writer is stopped as the home passes the budget, whatever process it shares,
// with a line giving the figure counted then (see above); the home comes back within the
// budget. An idle page of the writers' host on another port keeps what it stored and goes
// on, as do a page sharing a writer's web process and another page of a writer's origin that
// only reads its storage (another ad of the same server, checking a frequency cap).
TEST(WebKitHomeContextTest, PagesStoringPastTheBudgetAreStoppedAndTheHomeStaysWithinIt) {
    struct Writer {
        std::string kind;
        std::string url;
    };
    struct Case {
        const char* name;
        std::vector<Writer> writers;
        // Whether the writers share the web process of the engine's page.
        bool shared = false;
    };
    std::vector<Writer> eight;
    for (int i = 0; i < 8; ++i) {
        eight.push_back(
            {i % 2 ? "array" : "blob", "http://127.0.0." + std::to_string(10 + i) + ":1/page/"});
    }
    const Case cases[] = {
        {"Blobs, one origin", {{"blob", "http://127.0.0.1:1/page/"}}},
        {"typed arrays, one origin", {{"array", "http://127.0.0.1:1/page/"}}},
        {"Cache API, one origin", {{"cache", "http://127.0.0.1:1/page/"}}},
        // What stores out of the page's own realm: a worker's, an empty frame's.
        {"typed arrays from a worker", {{"worker", "http://127.0.0.1:1/page/"}}},
        {"typed arrays through an empty frame", {{"empty frame", "http://127.0.0.1:1/page/"}}},
        {"Blobs, one origin named below its registrable domain",
         {{"blob", "http://adx.zivido.com/page/"}}},
        {"Blobs, a page sharing its web process", {{"blob", "http://127.0.0.1:1/page/"}}, true},
        {"eight origins", eight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BudgetHome budget;
        ASSERT_TRUE(budget.ready());
        const std::string& firstURL = c.writers.front().url;
        HomePage sibling(kCapReadingPage,
                         firstURL.substr(0, firstURL.find("/page/")) + "/sibling/");
        ASSERT_TRUE(sibling.waitUntilLoaded());
        ASSERT_TRUE(
            turnMainContextUntil([] { return WebKitStorageBudget::countStartedForTesting(); }));
        std::vector<std::unique_ptr<HomePage>> writers;
        for (const Writer& writer : c.writers) {
            writers.push_back(std::make_unique<HomePage>(storingPage(writer.kind), writer.url,
                                                         c.shared ? "engine pages" : ""));
        }
        // Each writer stores until the budget stops it.
        ASSERT_TRUE(turnMainContextUntil(
            [&] {
                return std::all_of(writers.begin(), writers.end(),
                                   [](const auto& page) { return page->ended(); });
            },
            120))
            << webStorageBytes(budget.home.path()) << " bytes";
        for (const auto& writer : writers) {
            EXPECT_EQ(writer->pageEnds(),
                      std::vector<UIWebViewPageEnd>{UIWebViewPageEnd::StorageBound});
            EXPECT_TRUE(writer->logHas("fail -1103"));
        }
        const auto lines = budgetLines(budget.log);
        ASSERT_FALSE(lines.empty());
        const double budgetMB = static_cast<double>(kTestBudgetBytes) / 1e6;
        const double allowedMB =
            budgetMB + (c.writers.size() == 1 ? kOneOriginPastMB : kOriginsPastMB);
        for (const Writer& writer : c.writers) {
            const std::string origin = writer.url.substr(0, writer.url.find("/page/"));
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const auto& line) {
                return line.find(" \"" + origin + "\" stored past") != std::string::npos;
            });
            ASSERT_NE(line, lines.end()) << origin << ": " << ::testing::PrintToString(lines);
            const auto counted = countedMegabytes(*line);
            ASSERT_TRUE(counted) << *line;
            EXPECT_GT(*counted, budgetMB) << *line;
            EXPECT_LE(*counted, allowedMB) << *line;
        }
        // What the writers stored goes; the rest stays.
        EXPECT_TRUE(turnMainContextUntil([&] {
            return webStorageBytes(budget.home.path()) < kTestBudgetBytes;
        })) << webStorageBytes(budget.home.path())
            << " bytes";
        EXPECT_TRUE(budget.idle.pageEnds().empty()) << ::testing::PrintToString(lines);
        EXPECT_TRUE(sibling.pageEnds().empty()) << ::testing::PrintToString(lines);
        EXPECT_EQ(budget.engine.run("1 + 1"), "2");
        EXPECT_TRUE(budget.engine.pageEnds().empty());
        HomePage reader(kReadingPage, kIdlePageURL);
        EXPECT_EQ(reader.waitUntilAsked("zmsg://read"), "zmsg://read?1048576");
    }
}

// A frame that stores six 1 MB Blob records, then nothing more.
constexpr const char* kSixBlobsPage = R"(<script>
    const bytes = new Uint8Array(1 << 20);
    const opening = indexedDB.open('six', 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore('records');
    opening.onsuccess = () => {
        let written = 0;
        const next = () => {
            if (written < 6) {
                const write = opening.result.transaction('records', 'readwrite');
                write.objectStore('records').put(new Blob([bytes]), written);
                write.oncomplete = () => { ++written; next(); };
            }
        };
        next();
    };
</script>)";

// A page whose frames of other origins store Blob records without end: WebKit keeps such a
// frame's store in memory and its Blobs in its temporary files, where no origin can be told
// (and keeps them past the page). The temporary folder is counted, the page whose frames
// stored is stopped as the home passes the budget (and no other: not another page of its
// origin, nor one whose earlier load had a frame of the storing origin and which now only
// reads its storage), what its frames and
// those of a page let go of earlier left there is removed and the home stays within the
// budget; loaded again (an ad's refresh) it is stopped again each time. What WebKit left
// there goes when the next home starts.
TEST(WebKitHomeContextTest, PagesWhoseFramesStoreBlobsAreStoppedAndTheirTemporariesGo) {
    const std::string writer = storingPage("blob");
    constexpr int kLoads = 3;
    for (const int frames : {1, 8}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        TaskEnvironment environment;
        WebKitStorageBudget::setTotalBytesForTesting(kTestBudgetBytes);
        TestHome home;
        CapturedLog log;
        // Each frame of an origin of its own; the page is of another host than its frames:
        // "localhost" against "127.0.0.1".
        std::vector<std::unique_ptr<LoopbackServer>> servers;
        std::string framesHTML;
        for (int i = 0; i < frames; ++i) {
            auto& server = *servers.emplace_back(std::make_unique<LoopbackServer>());
            server.server().Get("/frame",
                                [&](const httplib::Request&, httplib::Response& response) {
                                    response.set_content(writer, "text/html");
                                });
            server.server().Get("/six", [](const httplib::Request&, httplib::Response& response) {
                response.set_content(kSixBlobsPage, "text/html");
            });
            server.server().Get("/quiet", [](const httplib::Request&, httplib::Response& response) {
                response.set_content("<p>quiet</p>", "text/html");
            });
            ASSERT_TRUE(server.start());
            framesHTML += "<iframe src='" + server.url("/frame") + "'></iframe>";
        }
        const std::string pageOrigin = servers.front()->url("", "localhost");
        HomePage idle(kIdlePage, kIdlePageURL);
        ASSERT_EQ(idle.waitUntilAsked("zmsg://kept"), "zmsg://kept");
        // Another page of the writer's page origin (another ad of the same server), whose
        // earlier load had a frame of the storing origin: it reads its storage, writes nothing.
        HomePage sibling("<iframe src='" + servers.front()->url("/quiet") +
                             "' onload='location = \"zmsg://framed\"'></iframe>",
                         pageOrigin + "/sibling/");
        ASSERT_EQ(sibling.waitUntilAsked("zmsg://framed"), "zmsg://framed");
        sibling.load(kCapReadingPage, pageOrigin + "/sibling/");
        ASSERT_TRUE(turnMainContextUntil([&] { return sibling.finishedLoads() == 2; }));
        // A page whose frame stored Blobs, let go of.
        auto gone = std::make_unique<HomePage>(
            "<iframe src='" + servers.front()->url("/six") + "'></iframe>", pageOrigin + "/gone/");
        ASSERT_TRUE(turnMainContextUntil(
            [] { return bytesUnder(WebKitStorageBudget::temporaryFolder()) >= (6u << 20); }));
        gone.reset();
        HomePage page(framesHTML, pageOrigin + "/page/");
        for (int load = 1; load <= kLoads; ++load) {
            SCOPED_TRACE("load " + std::to_string(load));
            if (load > 1) {
                page.load(framesHTML, pageOrigin + "/page/");
            }
            ASSERT_TRUE(turnMainContextUntil(
                [&] { return page.pageEnds().size() == static_cast<size_t>(load); }, 120))
                << webStorageBytes(home.path()) << " bytes";
            EXPECT_EQ(page.pageEnds().back(), UIWebViewPageEnd::StorageBound);
            const auto lines = budgetLines(log);
            const auto stops = std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
                return line.find("\"" + pageOrigin + "\" stored past") != std::string::npos;
            });
            ASSERT_EQ(stops, load) << ::testing::PrintToString(lines);
            const auto line = std::find_if(lines.rbegin(), lines.rend(), [&](const auto& line) {
                return line.find("stored past") != std::string::npos;
            });
            const auto counted = countedMegabytes(*line);
            ASSERT_TRUE(counted) << *line;
            EXPECT_LE(*counted, static_cast<double>(kTestBudgetBytes) / 1e6 +
                                    (frames == 1 ? kOneOriginPastMB : kOriginsPastMB))
                << *line;
            // What the stopped page's frames, and the page let go of, left goes (but for the
            // records the frames had in flight as they stopped, 1 MB each at the most).
            const uintmax_t inFlight = (static_cast<uintmax_t>(frames) + 1) << 20;
            EXPECT_TRUE(turnMainContextUntil([&] {
                return bytesUnder(WebKitStorageBudget::temporaryFolder()) < inFlight &&
                       webStorageBytes(home.path()) < kTestBudgetBytes;
            })) << webStorageBytes(home.path())
                << " bytes";
            EXPECT_TRUE(idle.pageEnds().empty());
            EXPECT_TRUE(sibling.pageEnds().empty());
        }
    }
    TaskEnvironment environment;
    TestHome home;
    HomePage page;
    ASSERT_TRUE(page.waitUntilLoaded());
    EXPECT_EQ(bytesUnder(WebKitStorageBudget::temporaryFolder()), 0u);
}

// A page that stores one 1 MB IndexedDB record, says so, and stores more without end once
// told to go on (go()).
constexpr const char* kPausingStoringPage = R"(<script>
    const bytes = new Uint8Array(1 << 20);
    let written = 0;
    const opening = indexedDB.open('fill', 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore('records');
    opening.onsuccess = () => {
        const next = () => {
            const write = opening.result.transaction('records', 'readwrite');
            write.objectStore('records').put(bytes, written);
            write.oncomplete = () => {
                if (++written > 1) {
                    next();
                } else {
                    window.go = next;
                    location = 'zmsg://first';
                }
            };
        };
        next();
    };
</script>)";

// The store folder WebKit keeps for what `origin` stores in its own pages: the folder under
// the home's storage whose `origin` file names it as both the page's origin and the storing
// one; empty when there is none.
std::filesystem::path storeOf(const std::string& home, const std::string& origin) {
    const auto storage =
        std::filesystem::path(home) / "Library" / WebKitHomeContext::kFolderName / "storage";
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(storage, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename() != "origin" || it.depth() != 2) {
            continue;
        }
        std::ifstream file(it->path(), std::ios::binary);
        const std::string contents((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
        const auto origins = WebKitStorageCount::originsOf(contents);
        if (origins && origins->top.url() == origin && origins->origin.url() == origin) {
            return it->path().parent_path();
        }
    }
    return {};
}

// Where another origin shares the writer's record (the idle page: the same host, another
// port), the writer's stores are removed file by file: off the main thread, after the
// report that stopped the writer has returned. With the worker pool held, the writer is
// stopped while its store, with thousands of files in it, is still whole; it goes once the
// held removal runs, and the idle page keeps what it stored.
TEST(WebKitHomeContextTest, AStoreRemovedFileByFileGoesOffTheMainThread) {
    TaskEnvironment environment(TaskEnvironment::GlobalQueues::Manual);
    WebKitStorageBudget::setTotalBytesForTesting(kTestBudgetBytes);
    TestHome home;
    CapturedLog log;
    HomePage idle(kIdlePage, kIdlePageURL);
    ASSERT_EQ(idle.waitUntilAsked("zmsg://kept"), "zmsg://kept");
    HomePage writer(kPausingStoringPage);
    ASSERT_EQ(writer.waitUntilAsked("zmsg://first"), "zmsg://first");
    const std::string origin = "http://127.0.0.1:1";
    std::filesystem::path store;
    ASSERT_TRUE(
        turnMainContextUntil([&] { return !(store = storeOf(home.path(), origin)).empty(); }));
    constexpr int kFiles = 4000;
    const auto many = store / "many";
    std::filesystem::create_directory(many);
    for (int i = 0; i < kFiles; ++i) {
        std::ofstream(many / std::to_string(i)).put('x');
    }
    writer.run("go()");
    ASSERT_TRUE(turnMainContextUntil([&] { return writer.ended(); }, 120))
        << webStorageBytes(home.path()) << " bytes";
    EXPECT_EQ(writer.pageEnds(), std::vector<UIWebViewPageEnd>{UIWebViewPageEnd::StorageBound});
    // The report has returned and the main thread turns on: nothing of the store went yet.
    environment.runMainLoopUntilIdle();
    const auto filesLeft = [&] {
        std::error_code error;
        return std::distance(std::filesystem::directory_iterator(many, error),
                             std::filesystem::directory_iterator());
    };
    EXPECT_EQ(filesLeft(), kFiles);
    EXPECT_GT(GlobalThreadPool::shared().pendingTaskCount(), 0u);
    GlobalThreadPool::shared().runAllTasks();
    EXPECT_FALSE(std::filesystem::exists(many));
    EXPECT_TRUE(turnMainContextUntil([&] {
        return webStorageBytes(home.path()) < kTestBudgetBytes;
    })) << webStorageBytes(home.path())
        << " bytes";
    EXPECT_TRUE(idle.pageEnds().empty());
    HomePage reader(kReadingPage, kIdlePageURL);
    EXPECT_EQ(reader.waitUntilAsked("zmsg://read"), "zmsg://read?1048576");
}

// A writer stopped is still known as its origin's writer when its origin grows again after
// the stop (its last transactions landing, a report made before its stores went), though its
// view then shows no page (its process ended) or a blank one (its process shared): another
// page of its origin that only reads goes on, and what came late is removed (the writer is not
// told of as stopped again).
TEST(WebKitHomeContextTest, GrowthOfAStoppedWritersOriginEndsNoOtherPageOfIt) {
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "sharing a web process" : "a web process of its own");
        // Its idle page, of the writer's host: the writer's stores go file by file.
        BudgetHome budget;
        ASSERT_TRUE(budget.ready());
        HomePage sibling(kCapReadingPage, "http://127.0.0.1:1/sibling/");
        ASSERT_TRUE(sibling.waitUntilLoaded());
        HomePage writer(kPausingStoringPage, kStoringPageURL, shared ? "engine pages" : "");
        ASSERT_EQ(writer.waitUntilAsked("zmsg://first"), "zmsg://first");
        const std::string origin = "http://127.0.0.1:1";
        std::filesystem::path store;
        ASSERT_TRUE(turnMainContextUntil(
            [&] { return !(store = storeOf(budget.home.path(), origin)).empty(); }));
        std::string originFile;
        {
            std::ifstream file(store / "origin", std::ios::binary);
            originFile.assign(std::istreambuf_iterator<char>(file), {});
        }
        writer.run("go()");
        ASSERT_TRUE(turnMainContextUntil([&] { return writer.ended(); }, 120))
            << webStorageBytes(budget.home.path()) << " bytes";
        // Once what it stored went, a store of its origin grows past the budget.
        ASSERT_TRUE(turnMainContextUntil([&] {
            return !std::filesystem::exists(store) &&
                   WebKitStorageBudget::countedBytesForTesting() < kTestBudgetBytes;
        })) << webStorageBytes(budget.home.path())
            << " bytes";
        const auto late = store.parent_path() / "late";
        std::filesystem::create_directories(late);
        std::ofstream(late / "origin", std::ios::binary) << originFile;
        std::ofstream(late / "records", std::ios::binary)
            << std::string(kTestBudgetBytes + (1 << 20), 'x');
        EXPECT_TRUE(turnMainContextUntil([&] { return !std::filesystem::exists(late); }))
            << ::testing::PrintToString(budgetLines(budget.log));
        const auto lines = budgetLines(budget.log);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.find("\"" + origin + "\" stored past") !=
                                           std::string::npos;
                                }),
                  1)
            << ::testing::PrintToString(lines);
        EXPECT_TRUE(sibling.pageEnds().empty())
            << ::testing::PrintToString(budgetLines(budget.log));
        EXPECT_EQ(writer.pageEnds(), std::vector<UIWebViewPageEnd>{UIWebViewPageEnd::StorageBound});
        EXPECT_TRUE(budget.idle.pageEnds().empty());
        EXPECT_TRUE(budget.engine.pageEnds().empty());
        EXPECT_EQ(budget.engine.run("1 + 1"), "2");
    }
}

// A home that already holds more than the budget, from the origins of earlier launches:
// the data of those used longest ago goes before the first page loads (down to half the
// budget, so that this launch's pages have room), and the pages of this launch store as
// before.
TEST(WebKitHomeContextTest, AHomePastTheBudgetLosesItsOldestOriginsAtStart) {
    TaskEnvironment environment;
    WebKitStorageBudget::setTotalBytesForTesting(kTestBudgetBytes);
    TestHome home;
    CapturedLog log;
    const auto databases = std::filesystem::path(home.path()) / "Library" /
                           WebKitHomeContext::kFolderName / "databases" / "indexeddb" / "v1";
    constexpr int kOldOrigins = 8;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < kOldOrigins; ++i) {
        const auto folder = databases / ("http_old" + std::to_string(i) + ".example_0") / "db";
        std::filesystem::create_directories(folder);
        const auto file = folder / "IndexedDB.sqlite3";
        std::ofstream(file).put('\0');
        std::filesystem::resize_file(file, 3 << 20);
        // Origin 0 was used longest ago.
        std::filesystem::last_write_time(file, now - std::chrono::hours(kOldOrigins - i));
    }
    // As the program does: the look begins off the main thread, and the first view waits
    // for its end.
    WebKitHomeContext::prepareAhead();
    HomePage page;
    ASSERT_TRUE(page.waitUntilLoaded());
    EXPECT_EQ(page.run("localStorage.setItem('id', 'kept'); localStorage.getItem('id')"), "kept");
    EXPECT_LT(bytesUnder(std::filesystem::path(home.path()) / "Library"), kTestBudgetBytes);
    EXPECT_FALSE(std::filesystem::exists(databases / "http_old0.example_0"));
    EXPECT_TRUE(std::filesystem::exists(databases / "http_old7.example_0"));
    EXPECT_EQ(budgetLines(log).size(), 1u);
}

// The start's trim never reaches out of the home: with the caches folder a link to a folder
// elsewhere, what lies there stays, though it is past the budget and old.
TEST(WebKitHomeContextTest, TheStartsTrimLeavesWhatALinkedFolderLeadsTo) {
    WebKitStorageBudget::setTotalBytesForTesting(kTestBudgetBytes);
    TestHome home;
    TempFolder outside;
    CapturedLog log;
    const auto library = std::filesystem::path(home.path()) / "Library";
    std::filesystem::create_directories(library);
    const auto cache = std::filesystem::path(outside.path()) / "WebKit" / "WebKitCache";
    std::filesystem::create_directories(cache);
    for (int i = 0; i < 4; ++i) {
        const auto file = cache / ("entry" + std::to_string(i));
        std::ofstream(file).put('\0');
        std::filesystem::resize_file(file, 8 << 20);
    }
    std::filesystem::remove_all(library / "Caches");
    std::filesystem::create_directory_symlink(outside.path(), library / "Caches");
    WebKitStorageBudget::prepareFolders((library / WebKitHomeContext::kFolderName).string(),
                                        (library / "Caches" / "WebKit").string());
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::filesystem::exists(cache / ("entry" + std::to_string(i)))) << i;
    }
    EXPECT_EQ(budgetLines(log).size(), 1u) << "the linked folder is named";
}

// Each launch keeps its web processes' temporary files in a folder of its own, named by its
// process: a launch leaves another's alone while that one runs, removes what launches that
// have gone left; a link put in place of the folder, or of the home's tmp, is replaced by a
// folder of the home, nothing behind it removed or made.
TEST(WebKitHomeContextTest, EachLaunchHasATemporaryFolderOfItsOwnAndClearsOnlyGoneOnes) {
    namespace fs = std::filesystem;
    TestHome home;
    TempFolder outside;
    const fs::path folder = fs::path(home.path()) / "tmp" / WebKitHomeContext::kFolderName;
    // This process's parent stands in for a launch still running; no process has the
    // other number.
    const fs::path running = folder / std::to_string(getppid());
    const fs::path gone = folder / "999999999";
    for (const fs::path& launch : {running, gone}) {
        fs::create_directories(launch);
        std::ofstream(launch / "Blob-1") << "blob";
    }
    std::ofstream(folder / "stray") << "stray";
    WebKitStorageBudget::useTemporaryFolder(folder.string());
    EXPECT_TRUE(fs::exists(running / "Blob-1"));
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(folder / "stray"));
    const std::string own = (folder / std::to_string(getpid())).string();
    EXPECT_EQ(WebKitStorageBudget::temporaryFolder(), own);
    EXPECT_TRUE(fs::is_directory(own));
    EXPECT_STREQ(std::getenv("TMPDIR"), own.c_str());

    for (const fs::path& linked : {folder, folder.parent_path()}) {
        SCOPED_TRACE(linked);
        fs::remove_all(folder.parent_path());
        fs::remove_all(outside.path());
        const fs::path target = fs::path(outside.path()) / "target";
        const fs::path elsewhere =
            (linked == folder ? target : target / folder.filename()) / "999999999";
        fs::create_directories(elsewhere);
        std::ofstream(elsewhere / "kept") << "kept";
        fs::create_directories(linked.parent_path());
        fs::create_directory_symlink(target, linked);
        WebKitStorageBudget::useTemporaryFolder(folder.string());
        EXPECT_TRUE(fs::exists(elsewhere / "kept"));
        EXPECT_EQ(std::distance(fs::recursive_directory_iterator(outside.path()),
                                fs::recursive_directory_iterator()),
                  linked == folder ? 3 : 4)
            << "nothing made through the link";
        EXPECT_FALSE(fs::is_symlink(linked));
        EXPECT_EQ(WebKitStorageBudget::temporaryFolder(), own);
        EXPECT_TRUE(HomeFolder(own).isOpen()) << "a folder of the home";
        EXPECT_STREQ(std::getenv("TMPDIR"), own.c_str());
    }

    // The run's own folder again, for the tests after this one.
    WebKitStorageBudget::useTemporaryFolder(TestRunFolder::temporaryFolder());
}

// A pipe in place of one of WebKit's own files would hang the launch or every page: it is
// removed, with a line, before WebKit looks, and the page loads and stores.
TEST(WebKitHomeContextTest, APipeInPlaceOfOneOfWebKitsFilesIsRemovedAndPagesLoad) {
    const char* places[] = {
        "Library/WebKit/mediakeys/v1/salt",
        "Library/WebKit/storage/salt",
        "Library/Caches/WebKit/WebKitCache/Version 17/salt",
    };
    for (const char* place : places) {
        SCOPED_TRACE(place);
        TaskEnvironment environment;
        TestHome home;
        CapturedLog log;
        const auto pipe = std::filesystem::path(home.path()) / place;
        std::filesystem::create_directories(pipe.parent_path());
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        HomePage page;
        ASSERT_TRUE(page.waitUntilLoaded());
        EXPECT_EQ(page.run("localStorage.setItem('id', 'kept'); localStorage.getItem('id')"),
                  "kept");
        struct stat file {};
        EXPECT_TRUE(lstat(pipe.c_str(), &file) != 0 || S_ISREG(file.st_mode));
        const auto lines = budgetLines(log);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], ::testing::HasSubstr(place));
    }
}

// Service workers keep their scripts outside every quota; pages get none.
constexpr int kWorkers = 4;
constexpr const char* kRegisteringPage = R"(<script>
    (async () => {
        if (!navigator.serviceWorker) {
            location = 'zmsg://registered?none';
            return;
        }
        let registered = 0;
        for (let i = 0; i < WORKERS; ++i) {
            try {
                await navigator.serviceWorker.register('/worker.js?i=' + i, {scope: '/page/' + i + '/'});
                ++registered;
            } catch (error) {}
        }
        location = 'zmsg://registered?' + registered;
    })();
</script>)";

TEST(WebKitHomeContextTest, PagesGetNoServiceWorkers) {
    TaskEnvironment environment;
    TestHome home;
    LoopbackServer server;
    std::string html = kRegisteringPage;
    html.replace(html.find("WORKERS"), 7, std::to_string(kWorkers));
    server.server().Get("/page/", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(html, "text/html");
    });
    server.server().Get("/worker.js", [](const httplib::Request&, httplib::Response& response) {
        // A script of 2 MB, as a page bent on filling the disk would register.
        response.set_content("//" + std::string(2 << 20, 'x') + "\n", "text/javascript");
    });
    ASSERT_TRUE(server.start());
    HomePage page("<script>location = '/page/';</script>", server.url("/"));
    EXPECT_EQ(page.waitUntilAsked("zmsg://registered", 60), "zmsg://registered?none");
    EXPECT_LT(bytesUnder(std::filesystem::path(home.path()) / "Library"), uintmax_t{1} << 20);
}

// A page that fetches kPiecesFetched different answers of 8 MB each (192 MB), each one a
// cache may keep for a day, then tells it is done.
constexpr int kPiecesFetched = 24;
constexpr const char* kFetchingPage = R"(<script>
    (async () => {
        for (let i = 0; i < PIECES; ++i) {
            await (await fetch('/piece?i=' + i)).arrayBuffer();
        }
        location = 'zmsg://fetched';
    })();
</script>)";

TEST(WebKitHomeContextTest, APageFetchingMuchLeavesAModerateHTTPCache) {
    TaskEnvironment environment;
    TestHome home;
    LoopbackServer server;
    server.server().Get("/piece", [](const httplib::Request& request, httplib::Response& response) {
        // Answers that differ, as a page's would.
        std::string body(8 << 20, '.');
        const std::string piece = request.get_param_value("i");
        body.replace(0, piece.size(), piece);
        response.set_header("Cache-Control", "max-age=86400");
        response.set_content(body, "application/octet-stream");
    });
    ASSERT_TRUE(server.start());
    std::string html = kFetchingPage;
    html.replace(html.find("PIECES"), 6, std::to_string(kPiecesFetched));
    HomePage page(html, server.url("/page/"));
    ASSERT_TRUE(page.waitUntilLoaded());
    // 192 MB through loopback: under a sanitizer on a loaded machine that takes longer than
    // a page's usual message.
    ASSERT_EQ(page.waitUntilAsked("zmsg://fetched", 180), "zmsg://fetched");
    // The engine trims its cache once it is past its size (75 MiB at most), a share of its
    // entries at a time and in the background, so it may rest somewhat past it (up to 100 MB
    // was seen). A browser's cache keeps every answer.
    const auto cache =
        std::filesystem::path(home.path()) / "Library" / "Caches" / WebKitHomeContext::kFolderName;
    EXPECT_TRUE(turnMainContextUntil([&] { return bytesUnder(cache) < uintmax_t{128} << 20; }, 120))
        << bytesUnder(cache) << " bytes";
}

} // namespace
