#include "platform/webkit/WebKitStorageBudget.h"

#include "platform/base/Check.h"
#include "platform/base/ProcessEnd.h"
#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/ThrottledLog.h"
#include "platform/webkit/WebKitStorageCount.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMegabyte = 1'000'000;
// A page's pipes or links in WebKit's folders: a line for each of the first few.
constexpr int kSetAsideLinesAtMost = 8;
// What pages store, as opposed to caches and the engine's own state: what is removed from
// an origin that ran past the budget.
constexpr auto kStoredTypes = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE | WEBKIT_WEBSITE_DATA_SESSION_STORAGE |
    WEBKIT_WEBSITE_DATA_LOCAL_STORAGE | WEBKIT_WEBSITE_DATA_WEBSQL_DATABASES |
    WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES | WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS |
    WEBKIT_WEBSITE_DATA_DOM_CACHE);
// Past the budget with no origin storing: a line at most this often (seconds).
constexpr double kUnnamedLogPeriod = 10;
// A page whose frames wrote to storage twice no longer ago than this is storing now
// (its web process tells it up to four times a second while it stores): a page that stored
// once a moment ago (a frequency cap kept) is not.
constexpr auto kStoringLately = std::chrono::seconds(2);
// How long after a page's stop the writes its frames had in flight may still land (its
// process ended, or its page blanked): growth heard later is not its.
constexpr auto kInFlightAfterStop = std::chrono::seconds(30);
// What the start's trim may remove as one: a store, or one thing at the top of a folder.
struct Unit {
    uint64_t bytes = 0;
    fs::file_time_type newest = fs::file_time_type::min();
    bool httpCache = false;
};

// The start's look at one home's folders.
struct StartLook {
    uint64_t total = 0;
    // The files of several names met (the HTTP cache links each body into its entry),
    // counted once.
    std::set<std::pair<dev_t, ino_t>> linked;
    bool capped = false;
    std::map<std::string, Unit> units;
    size_t entries = 0;
    // Things neither regular files nor folders met and removed (WebKit opens its files
    // blocking and following links).
    int setAside = 0;
};

// Looks at `root` in one walk: removes what is neither a regular file nor a folder (and
// `root` itself when it is such a thing), and measures the rest by unit.
void lookAtStart(const WebKitStorageCount::Root& root, StartLook& look) {
    const auto setAside = [&](const fs::path& path) {
        const bool removed = ::unlink(path.c_str()) == 0;
        if (++look.setAside <= kSetAsideLinesAtMost) {
            NSLog("WebKitStorageBudget: %@ in the web storage is not a regular file: %@",
                  path.string(), removed ? "removed" : "could not be removed");
        }
    };
    struct stat top {};
    if (lstat(root.path.c_str(), &top) != 0) {
        return;
    }
    if (!S_ISDIR(top.st_mode)) {
        if (!S_ISREG(top.st_mode)) {
            setAside(root.path);
        }
        return;
    }
    std::error_code error;
    for (fs::recursive_directory_iterator it(root.path, error), end; !error && it != end;
         it.increment(error)) {
        if (++look.entries > WebKitStorageBudget::kMaximumEntries) {
            look.capped = true;
            return;
        }
        struct stat file {};
        if (lstat(it->path().c_str(), &file) != 0 || S_ISDIR(file.st_mode)) {
            continue;
        }
        if (!S_ISREG(file.st_mode)) {
            setAside(it->path());
            continue;
        }
        if (file.st_nlink > 1 && !look.linked.emplace(file.st_dev, file.st_ino).second) {
            continue;
        }
        const uint64_t bytes = WebKitStorageCount::bytesOf(file);
        look.total += bytes;
        // The salts are never removed: the hashed folders are found by them.
        if (it->path().filename() == "salt") {
            continue;
        }
        const auto place = WebKitStorageCount::placeOf(root, it->path().string());
        Unit& unit = look.units[place.unit];
        unit.bytes += bytes;
        std::error_code timeError;
        unit.newest = std::max(unit.newest, it->last_write_time(timeError));
        unit.httpCache = place.httpCache;
    }
}

// Removes a store's files through the home (never through a link).
void removeStore(const std::string& path) {
    const fs::path store(path);
    const HomeFolder folder(store.parent_path().string());
    if (store.parent_path().filename() == "localstorage") {
        for (const char* suffix : {".localstorage", ".localstorage-wal", ".localstorage-shm"}) {
            folder.removeRegularFile(store.filename().string() + suffix);
        }
    } else {
        folder.removeTree(store.filename().string());
    }
}

struct Ahead {
    std::string data;
    std::string cache;
    std::thread thread;
};

struct Watched {
    unsigned id;
    WebKitWebView* view;
    std::function<void(bool stored)> stop;
    // Since its page's load committed: whether a frame of the page wrote to storage,
    // when it did the last two times, and whether it made what may store out of the page's
    // sight (a worker). Only such a page is ever stopped: another page of its origin (another ad of
    // the same server) stored nothing.
    bool stored = false;
    bool storesUnseen = false;
    std::chrono::steady_clock::time_point storedAt = {};
    std::chrono::steady_clock::time_point storedBefore = {};
    // The origin of its page, as its load committed. A page stopped keeps it, and with it what
    // it told, until the view loads again: its view then shows no page (its process ended) or
    // a blank one, and growth of its origin heard after the stop (its last writes, a report
    // made before its stores went) is still known as its.
    std::optional<WebKitStorageCount::Origin> origin = std::nullopt;
    // When its page was stopped, if it was since its load committed. A page is stopped once:
    // growth of its heard later (what its frames had in flight) is only removed, and once
    // that may no longer land, the page counts as storing no more.
    std::optional<std::chrono::steady_clock::time_point> stoppedAt = std::nullopt;
    // When its page's load committed: the temporary files written since may be its.
    std::chrono::system_clock::time_point committedAt = std::chrono::system_clock::now();
};

struct State {
    uint64_t totalBytes = WebKitStorageBudget::kTotalBytes;
    std::string temporaryFolder;
    WebKitWebsiteDataManager* manager = nullptr;
    std::vector<Watched> views;
    unsigned nextId = 1;
    std::unique_ptr<WebKitStorageCount> count;
    // The page origins whose stores are being removed, with how many removals of each are
    // under way (their bytes are on their way out),
    // and whether the HTTP cache is being cleared; answers of a former home or of a state
    // before a reset carry an older generation and are dropped.
    std::map<std::string, int> removing;
    bool clearingCache = false;
    unsigned generation = 0;
    // Past the budget with no origin storing: a line now and then.
    std::unique_ptr<ThrottledLog> unnamedLog;
    // Whether what stopped pages left in the temporary folder is being removed (its bytes
    // are on their way out).
    bool clearingTemporaries = false;
    // Where the stores and temporary files the budget lets go of are removed, one after
    // another, off the main thread.
    dispatch_queue_t removals =
        dispatch_queue_create("web storage removals", DISPATCH_QUEUE_SERIAL);
    // The start's work begun ahead of the home's first view, on a thread of its own.
    std::unique_ptr<Ahead> ahead;
};

State& state() {
    static State* state = new State;
    return *state;
}

double megabytes(uint64_t bytes) {
    return static_cast<double>(bytes) / kMegabyte;
}

// The origin of `uri`, as the count names origins; none for a URL of no host.
std::optional<WebKitStorageCount::Origin> originOfURL(const char* uri) {
    GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    if (!parsed) {
        return std::nullopt;
    }
    std::optional<WebKitStorageCount::Origin> origin = std::nullopt;
    if (g_uri_get_scheme(parsed) && g_uri_get_host(parsed)) {
        const int port = g_uri_get_port(parsed);
        origin = WebKitStorageCount::Origin{g_uri_get_scheme(parsed), g_uri_get_host(parsed),
                                            static_cast<unsigned>(std::max(port, 0))};
    }
    g_uri_unref(parsed);
    return origin;
}

// The name the data manager gives the records of a host: its registrable domain
// ("adx.zivido.com" is kept as "zivido.com"), or the host itself (an address, "localhost").
std::string recordNameOf(const std::string& host) {
    const char* base = soup_tld_get_base_domain(host.c_str(), nullptr);
    return base ? base : host;
}

// What the pages of one origin (the top one) keep, as the last report counted it.
struct Writer {
    WebKitStorageCount::Origin top;
    uint64_t bytes = 0;
    uint64_t grown = 0;
    std::vector<WebKitStorageCount::Store> stores;
};

// A removal under way: the home's generation it was asked in, and the page origin whose
// stores go (empty for the HTTP cache).
struct Removal {
    unsigned generation;
    std::string origin;
};

void finishRemoval(const Removal& removal) {
    State& s = state();
    if (removal.generation != s.generation) {
        return;
    }
    if (removal.origin.empty()) {
        s.clearingCache = false;
    } else if (const auto it = s.removing.find(removal.origin);
               it != s.removing.end() && --it->second == 0) {
        s.removing.erase(it);
    }
}

// Runs `removal` on the budget's queue of removals, then `done` on the main thread: a store
// of many files, or many temporary files, never holds the main thread while it goes.
void removeOffTheMainThread(std::function<void()> removal, std::function<void()> done) {
    dispatch_async(state().removals, [removal = std::move(removal), done = std::move(done)] {
        removal();
        dispatch_async(dispatch_get_main_queue(), done);
    });
}

void removed(GObject* manager, GAsyncResult* result, void* data) {
    std::unique_ptr<Removal> removal(static_cast<Removal*>(data));
    webkit_website_data_manager_remove_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result,
                                              nullptr);
    finishRemoval(*removal);
}

void cleared(GObject* manager, GAsyncResult* result, void* data) {
    std::unique_ptr<Removal> removal(static_cast<Removal*>(data));
    webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
    finishRemoval(*removal);
}

// A removal waiting for the data manager's records.
struct RecordsWanted {
    Removal removal;
    // The record names of the origins that stored.
    std::set<std::string> names;
};

void fetched(GObject* source, GAsyncResult* result, void* data) {
    std::unique_ptr<RecordsWanted> wanted(static_cast<RecordsWanted*>(data));
    auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(source);
    GList* records = webkit_website_data_manager_fetch_finish(manager, result, nullptr);
    if (wanted->removal.generation != state().generation) {
        g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
        return;
    }
    GList* matched = nullptr;
    for (GList* item = records; item; item = item->next) {
        auto* record = static_cast<WebKitWebsiteData*>(item->data);
        const char* name = webkit_website_data_get_name(record);
        if (name && wanted->names.contains(name)) {
            matched = g_list_prepend(matched, record);
        }
    }
    if (matched) {
        webkit_website_data_manager_remove(manager, kStoredTypes, matched, nullptr, &removed,
                                           new Removal(wanted->removal));
    } else {
        finishRemoval(wanted->removal);
    }
    g_list_free(matched);
    g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
}

// Removes what `writer`'s pages stored, and nothing of another origin: through the data
// manager, which removes a record (a registrable domain, all its hosts and ports, on disk
// and in memory) whole, where no other origin of that record holds a store; the other
// stores file by file, off the main thread.
void removeStores(const Writer& writer, const WebKitStorageCount::Report& report) {
    State& s = state();
    std::set<std::string> paths;
    for (const auto& store : writer.stores) {
        paths.insert(store.path);
    }
    std::set<std::string> othersNames;
    for (const auto& store : report.stores) {
        if (!paths.contains(store.path)) {
            othersNames.insert(recordNameOf(store.origin.host));
        }
    }
    std::set<std::string> names;
    std::vector<std::string> fileByFile;
    for (const auto& store : writer.stores) {
        const std::string name = recordNameOf(store.origin.host);
        if (othersNames.contains(name)) {
            fileByFile.push_back(store.path);
        } else {
            names.insert(name);
        }
    }
    const Removal removal{s.generation, writer.top.url()};
    if (!fileByFile.empty()) {
        ++s.removing[removal.origin];
        removeOffTheMainThread(
            [paths = std::move(fileByFile)] {
                for (const std::string& path : paths) {
                    removeStore(path);
                }
            },
            [removal] { finishRemoval(removal); });
    }
    if (!names.empty()) {
        ++s.removing[removal.origin];
        webkit_website_data_manager_fetch(s.manager, kStoredTypes, nullptr, &fetched,
                                          new RecordsWanted{removal, std::move(names)});
    }
}

bool storingLately(const Watched& watched, std::chrono::steady_clock::time_point now) {
    return watched.storesUnseen ||
           (watched.storedBefore != std::chrono::steady_clock::time_point{} &&
            now - watched.storedBefore <= kStoringLately);
}

// The pages among `pages` known to be storing: those whose frames go on writing to storage,
// or else the one that did last since its load (its web process may not have told
// twice yet).
std::vector<const Watched*> knownStoring(const std::vector<const Watched*>& pages) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<const Watched*> candidates;
    std::copy_if(pages.begin(), pages.end(), std::back_inserter(candidates),
                 [&](const Watched* watched) {
                     return !watched->stoppedAt || now - *watched->stoppedAt <= kInFlightAfterStop;
                 });
    std::vector<const Watched*> found;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(found),
                 [&](const Watched* watched) { return storingLately(*watched, now); });
    const Watched* last = nullptr;
    for (const Watched* watched : candidates) {
        if (watched->stored && (!last || watched->storedAt > last->storedAt)) {
            last = watched;
        }
    }
    if (found.empty() && last) {
        found.push_back(last);
    }
    return found;
}

// The pages among `pages` not stopped since their loads.
std::vector<const Watched*> notStopped(std::vector<const Watched*> pages) {
    std::erase_if(pages, [](const Watched* watched) { return watched->stoppedAt.has_value(); });
    return pages;
}

// Stops `pages` (each ends once, whatever process it shares), known to have stored or not.
// Their stops may let go of views.
void stopPages(const std::vector<const Watched*>& pages, bool stored) {
    std::vector<std::function<void(bool)>> stops;
    for (Watched& watched : state().views) {
        if (std::find(pages.begin(), pages.end(), &watched) != pages.end()) {
            watched.stoppedAt = std::chrono::steady_clock::now();
            stops.push_back(watched.stop);
        }
    }
    for (const auto& stop : stops) {
        stop(stored);
    }
}

// Removes what the origins that stored lately under `writer`'s page origin keep.
void removeStoredLately(const Writer& writer, const WebKitStorageCount::Report& report) {
    // What the origins that stored lately keep goes; what other frames under the same page
    // origin keep stays. (WebKit touches the page origin's own folder as its frames store:
    // only what grew there tells that the page stored.)
    std::set<std::string> framesStoring;
    bool pageStoring = false;
    for (const auto& store : writer.stores) {
        if (store.origin == store.top) {
            pageStoring = pageStoring || store.grown > 0;
        } else if (store.grown > 0 || store.changedLately) {
            framesStoring.insert(store.origin.url());
        }
    }
    Writer stored = writer;
    if (pageStoring || !framesStoring.empty()) {
        std::erase_if(stored.stores, [&](const auto& store) {
            return store.origin == store.top ? !pageStoring
                                             : !framesStoring.contains(store.origin.url());
        });
    }
    removeStores(stored, report);
}

// The pages of `origin`.
std::vector<const Watched*> pagesOf(const WebKitStorageCount::Origin& origin) {
    std::vector<const Watched*> pages;
    for (const Watched& watched : state().views) {
        if (watched.origin == origin) {
            pages.push_back(&watched);
        }
    }
    return pages;
}

// Stops the pages of `writer`'s origin known to have stored, whatever process they share,
// and removes what it stored lately. When none is known to have (its web process did not
// tell), every page of the origin goes, told that a page of its origin stored: the budget
// holds whatever the pages tell.
void stopWriter(const Writer& writer, const WebKitStorageCount::Report& report) {
    State& s = state();
    const auto all = pagesOf(writer.top);
    auto pages = knownStoring(all);
    const bool known = !pages.empty();
    if (!known) {
        pages = all;
    }
    pages = notStopped(std::move(pages));
    if (pages.empty()) {
        // What pages stopped already had in flight.
        removeStoredLately(writer, report);
        return;
    }
    NSLog("WebKitStorageBudget: %@ stored past the home's web storage budget (%.1f MB of "
          "%.1f MB): %d of its pages stopped%@ and what it stored removed",
          NSLogExcerpt(writer.top.url()), megabytes(report.total), megabytes(s.totalBytes),
          static_cast<int>(pages.size()), known ? "" : " (none known to have stored)");
    removeStoredLately(writer, report);
    stopPages(pages, known);
}

// Whether `path` names a place in the home (a test run's folders lie outside every home).
bool isInTheHome(const std::string& path) {
    const fs::path relative = fs::path(path).lexically_relative(NSHomeDirectory());
    return !relative.empty() && *relative.begin() != "..";
}

// Removes the entries of the folder `path` that `goes` takes (by name). In the home, through
// its own folders: a link put in place of tmp or of its WebKit folder leads out of the home
// and is never followed. A folder outside every home (a test run's) as it stands.
void removeEntries(const std::string& path, const std::function<bool(const std::string&)>& goes) {
    if (isInTheHome(path)) {
        const HomeFolder folder(path);
        for (const std::string& name : folder.entryNames()) {
            if (goes(name)) {
                folder.removeTree(name);
            }
        }
        return;
    }
    std::error_code error;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        if (goes(it->path().filename().string())) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
}

// Removes what WebKit's processes left in their temporary folder.
void clearTemporaryFolder() {
    if (!state().temporaryFolder.empty()) {
        removeEntries(state().temporaryFolder, [](const std::string&) { return true; });
    }
}

// Removes what the pages just stopped left in the temporary folder, and what pages let go of
// left there: all but what was written from the first load of another page storing now
// (`keepFrom`) to the first load of those stopped (`since`). What another page's frames wrote
// since the latter goes with it.
void removeTemporaries(std::chrono::system_clock::time_point keepFrom,
                       std::chrono::system_clock::time_point since) {
    State& s = state();
    if (s.temporaryFolder.empty()) {
        return;
    }
    s.clearingTemporaries = true;
    removeOffTheMainThread(
        [folder = s.temporaryFolder, keepFrom, since] {
            removeEntries(folder, [&](const std::string& name) {
                struct stat entry {};
                if (lstat((folder + "/" + name).c_str(), &entry) != 0) {
                    return false;
                }
                const std::chrono::system_clock::time_point written(
                    std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::seconds(entry.st_mtim.tv_sec) +
                        std::chrono::nanoseconds(entry.st_mtim.tv_nsec)));
                return written >= since || written < keepFrom;
            });
        },
        [generation = s.generation] {
            if (generation == state().generation) {
                state().clearingTemporaries = false;
            }
        });
}

// WebKit's temporary files grew the most (the Blobs of a frame of another origin go there:
// WebKit keeps such a frame's stores in memory), where no origin can be told: the pages
// whose frames wrote to storage lately are stopped, whatever their origin, and what they
// left there removed. When none is known to have (its web process did not tell), the pages
// of the origins under which frames of other origins stored lately go, told that a page of
// their origin stored. False when there are none of either.
bool stopTemporaryWriters(const std::map<std::string, Writer>& writers,
                          const WebKitStorageCount::Report& report) {
    State& s = state();
    std::vector<const Watched*> pages;
    for (const Watched& watched : s.views) {
        pages.push_back(&watched);
    }
    pages = knownStoring(pages);
    const bool known = !pages.empty();
    for (const auto& [top, writer] : known ? std::map<std::string, Writer>{} : writers) {
        if (std::any_of(writer.stores.begin(), writer.stores.end(), [](const auto& store) {
                return store.changedLately && !(store.origin == store.top);
            })) {
            const auto ofWriter = pagesOf(writer.top);
            pages.insert(pages.end(), ofWriter.begin(), ofWriter.end());
        }
    }
    if (pages.empty()) {
        return false;
    }
    auto since = std::chrono::system_clock::time_point::max();
    for (const Watched* watched : pages) {
        since = std::min(since, watched->committedAt);
    }
    auto keepFrom = std::chrono::system_clock::time_point::max();
    const auto now = std::chrono::steady_clock::now();
    for (const Watched& watched : s.views) {
        if (storingLately(watched, now) &&
            std::find(pages.begin(), pages.end(), &watched) == pages.end()) {
            keepFrom = std::min(keepFrom, watched.committedAt);
        }
    }
    // How many pages of each origin stop now: what pages stopped already had in flight is
    // only removed.
    std::map<std::string, int> origins;
    for (const Watched* watched : pages) {
        origins[watched->origin ? watched->origin->url() : ""] += watched->stoppedAt ? 0 : 1;
    }
    for (const auto& [origin, stopping] : origins) {
        if (stopping > 0) {
            NSLog("WebKitStorageBudget: %@ stored past the home's web storage budget (%.1f MB "
                  "of %.1f MB) in WebKit's temporary files: %d of its pages stopped and what "
                  "they left there removed",
                  NSLogExcerpt(origin), megabytes(report.total), megabytes(s.totalBytes), stopping);
        }
        if (const auto writer = writers.find(origin); writer != writers.end()) {
            removeStoredLately(writer->second, report);
        }
    }
    removeTemporaries(keepFrom, since);
    stopPages(notStopped(pages), known);
    return true;
}

void clearCache() {
    State& s = state();
    if (!s.clearingCache) {
        s.clearingCache = true;
        webkit_website_data_manager_clear(s.manager, WEBKIT_WEBSITE_DATA_DISK_CACHE, 0, nullptr,
                                          &cleared, new Removal{s.generation, {}});
    }
}

// The count passed the budget: the HTTP cache goes first; then the pages that stored the
// most since the last report, and the next ones while what the pages left running keep is
// still past the budget (pages of several origins may store side by side). Only a page known
// to have stored is stopped: what has no page to tell of (WebKit's own state) stops nothing.
void pastTheBudget(const WebKitStorageCount::Report& report) {
    CHECK_ON_MAIN_THREAD();
    State& s = state();
    // What is on its way out is not counted.
    uint64_t total = report.total - (s.clearingTemporaries ? report.temporary : 0);
    std::map<std::string, Writer> writers;
    for (const auto& store : report.stores) {
        const std::string top = store.top.url();
        if (s.removing.contains(top)) {
            total -= std::min(total, store.bytes);
            continue;
        }
        Writer& writer = writers[top];
        writer.top = store.top;
        writer.bytes += store.bytes;
        writer.grown += store.grown;
        writer.stores.push_back(store);
    }
    if (total <= s.totalBytes) {
        return;
    }
    if (report.httpCache > 0) {
        clearCache();
    }
    if (total - std::min(total, report.httpCache) <= s.totalBytes) {
        return;
    }
    uint64_t named = 0;
    std::vector<const Writer*> storing;
    for (const auto& [top, writer] : writers) {
        named += writer.bytes;
        if (writer.grown > 0) {
            storing.push_back(&writer);
        }
    }
    std::sort(storing.begin(), storing.end(),
              [](const Writer* a, const Writer* b) { return a->grown > b->grown; });
    bool stopped = false;
    if (report.unnamedGrown > 0 && !s.clearingTemporaries &&
        (storing.empty() || report.unnamedGrown > storing.front()->grown)) {
        stopped = stopTemporaryWriters(writers, report);
    }
    for (const Writer* writer : storing) {
        stopWriter(*writer, report);
        stopped = true;
        named -= std::min(named, writer->bytes);
        if (named <= s.totalBytes) {
            return;
        }
    }
    if (!stopped) {
        s.unnamedLog->write(NSString::stringWithFormat(
            "WebKitStorageBudget: the web storage is past the home's budget (%.1f MB of %.1f MB), "
            "and no page stored past it since the last look: nothing stopped",
            megabytes(report.total), megabytes(s.totalBytes)));
    }
}

// Whether the folder of launches' temporary folders named `name` is that of another launch
// still running (each is named by its process).
bool isAnotherRunningLaunch(const std::string& name) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0 || pid == getpid()) {
        return false;
    }
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// The start's work for a home's folders (see prepareFolders), on whatever thread: nothing of
// WebKit's has them open yet.
void lookAndTrim(const std::string& data, const std::string& cache, uint64_t budget) {
    // What WebKit's processes left in their temporary folder goes with the launch they served
    // (a home entered later in the same process starts afresh too).
    clearTemporaryFolder();
    // Only what lies in the home through folders of its own is ever removed: a folder of the
    // home linked elsewhere leads out of it.
    std::vector<WebKitStorageCount::Root> roots;
    using Root = WebKitStorageCount::Root;
    for (const Root& root : {Root{data, WebKitStorageCount::Kind::Data},
                             Root{cache, WebKitStorageCount::Kind::Caches}}) {
        std::error_code error;
        if (HomeFolder(fs::path(root.path).parent_path().string()).isOpen()) {
            roots.push_back(root);
        } else if (fs::exists(root.path, error)) {
            NSLog("WebKitStorageBudget: %@ lies behind a link out of the home: nothing there is "
                  "removed",
                  root.path);
        }
    }
    StartLook look;
    for (const auto& root : roots) {
        lookAtStart(root, look);
    }
    if (look.setAside > kSetAsideLinesAtMost) {
        NSLog("WebKitStorageBudget: %d more things in the web storage were not regular files",
              look.setAside - kSetAsideLinesAtMost);
    }
    if (look.capped) {
        // Too many entries to look at every launch: what pages left is let go whole, so that
        // this launch's pages are counted afresh.
        for (const auto& root : roots) {
            HomeFolder(fs::path(root.path).parent_path().string())
                .removeTree(fs::path(root.path).filename().string());
        }
        NSLog("WebKitStorageBudget: the home's web storage held more than %zu entries: all of "
              "it removed",
              static_cast<size_t>(WebKitStorageBudget::kMaximumEntries));
        return;
    }
    if (look.total <= budget) {
        return;
    }
    // The cache first, then the units used longest ago, until half the budget is left for
    // this launch's pages.
    std::vector<std::pair<std::string, const Unit*>> units;
    for (const auto& [name, unit] : look.units) {
        units.emplace_back(name, &unit);
    }
    std::sort(units.begin(), units.end(), [](const auto& a, const auto& b) {
        return a.second->httpCache != b.second->httpCache ? a.second->httpCache
                                                          : a.second->newest < b.second->newest;
    });
    uint64_t left = look.total;
    int removed = 0;
    for (const auto& [name, unit] : units) {
        if (left <= budget / 2) {
            break;
        }
        removeStore(name);
        left -= std::min(left, unit->bytes);
        ++removed;
    }
    NSLog("WebKitStorageBudget: the home's web storage held %.1f MB, past its budget of %.1f "
          "MB: %d of its stores used longest ago removed",
          megabytes(look.total), megabytes(budget), removed);
}

const ProcessResets::Registration kWebKitStorageBudgetReset(ProcessResets::Stage::Frameworks,
                                                            &WebKitStorageBudget::resetForTesting);

// Once the web views ended: the count stops, and what WebKit's processes left in their
// temporary folder goes (a Blob of a page stopped while it stored).
const ProcessEnd::Registration kWebKitStorageBudgetEnd(ProcessEnd::Stage::Loads, [] {
    state().count.reset();
    const fs::path folder(state().temporaryFolder);
    if (!folder.empty()) {
        removeEntries(folder.parent_path().string(),
                      [&](const std::string& name) { return name == folder.filename(); });
    }
});

} // namespace

void WebKitStorageBudget::prepareFoldersAhead(const std::string& data, const std::string& cache) {
    CHECK_ON_MAIN_THREAD();
    State& s = state();
    if (!s.ahead) {
        s.ahead = std::make_unique<Ahead>(
            Ahead{data, cache, std::thread(&lookAndTrim, data, cache, s.totalBytes)});
    }
}

void WebKitStorageBudget::prepareFolders(const std::string& data, const std::string& cache) {
    CHECK_ON_MAIN_THREAD();
    State& s = state();
    if (s.ahead) {
        // Most often long done by the home's first view.
        s.ahead->thread.join();
        const bool done = s.ahead->data == data && s.ahead->cache == cache;
        s.ahead.reset();
        if (done) {
            return;
        }
    }
    lookAndTrim(data, cache, s.totalBytes);
}

void WebKitStorageBudget::useTemporaryFolder(const std::string& folder) {
    State& s = state();
    // Each launch has a folder of its own, named by its process, so that two launches on one
    // home never clear each other's files; what launches that have gone left goes now (a
    // relaunch keeps its process, and starts its folder afresh).
    removeEntries(folder, [](const std::string& name) { return !isAnotherRunningLaunch(name); });
    s.temporaryFolder = folder + "/" + std::to_string(getpid());
    // In the home, made of the home's own folders: a link put in place of tmp or of its
    // WebKit folder would take WebKit's temporaries out of the home, where nothing counts or
    // removes them; it gives way to a folder. Where none can be made, the processes' own
    // temporaries fail rather than go elsewhere.
    if (!isInTheHome(folder)) {
        std::error_code error;
        fs::create_directories(s.temporaryFolder, error);
    } else if (!HomeFolder::makeFolders(s.temporaryFolder)) {
        NSLog("WebKitStorageBudget: %@ cannot be made a folder of the home: the web processes' "
              "temporary files cannot be written",
              s.temporaryFolder);
    }
    // Read by WebKit's processes as they start (they inherit it), and by GLib once.
    setenv("TMPDIR", s.temporaryFolder.c_str(), 1);
}

const std::string& WebKitStorageBudget::temporaryFolder() {
    return state().temporaryFolder;
}

void WebKitStorageBudget::watchFolders(WebKitWebsiteDataManager* manager, const std::string& data,
                                       const std::string& cache) {
    CHECK_ON_MAIN_THREAD();
    State& s = state();
    s.count.reset();
    if (s.manager) {
        g_object_unref(s.manager);
    }
    s.manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_ref(manager));
    s.removing.clear();
    s.clearingCache = false;
    s.clearingTemporaries = false;
    ++s.generation;
    s.unnamedLog =
        std::make_unique<ThrottledLog>("WebKitStorageBudget: past the budget", kUnnamedLogPeriod);
    // Made now, so that their changes are heard from the first; WebKit makes what it needs
    // under them.
    std::vector<WebKitStorageCount::Root> roots{{data, WebKitStorageCount::Kind::Data},
                                                {cache, WebKitStorageCount::Kind::Caches}};
    for (const auto& root : roots) {
        std::error_code error;
        fs::create_directories(root.path, error);
    }
    if (!s.temporaryFolder.empty()) {
        roots.push_back({s.temporaryFolder, WebKitStorageCount::Kind::Temporary});
    }
    s.count = std::make_unique<WebKitStorageCount>(std::move(roots), s.totalBytes, &pastTheBudget);
}

void WebKitStorageBudget::notePageCommitted(unsigned id) {
    CHECK_ON_MAIN_THREAD();
    for (Watched& watched : state().views) {
        if (watched.id == id) {
            watched.stored = false;
            watched.storesUnseen = false;
            watched.storedBefore = {};
            watched.origin = originOfURL(webkit_web_view_get_uri(watched.view));
            watched.stoppedAt = std::nullopt;
            watched.committedAt = std::chrono::system_clock::now();
        }
    }
}

void WebKitStorageBudget::noteStorageUse(unsigned id, bool unseen) {
    CHECK_ON_MAIN_THREAD();
    for (Watched& watched : state().views) {
        if (watched.id == id) {
            watched.storesUnseen = watched.storesUnseen || unseen;
            watched.storedBefore = watched.stored ? watched.storedAt : watched.storedBefore;
            watched.storedAt = std::chrono::steady_clock::now();
            watched.stored = true;
        }
    }
}

unsigned WebKitStorageBudget::watch(WebKitWebView* view, std::function<void(bool stored)> stop) {
    CHECK_ON_MAIN_THREAD();
    State& s = state();
    const unsigned id = s.nextId++;
    s.views.push_back({id, view, std::move(stop)});
    return id;
}

void WebKitStorageBudget::unwatch(unsigned id) {
    CHECK_ON_MAIN_THREAD();
    std::erase_if(state().views, [&](const Watched& watched) { return watched.id == id; });
}

void WebKitStorageBudget::limitSettings(WebKitSettings* settings) {
    static WebKitFeature* serviceWorkers = [] {
        WebKitFeatureList* features = webkit_settings_get_all_features();
        WebKitFeature* found = nullptr;
        for (gsize i = 0; i < webkit_feature_list_get_length(features) && !found; ++i) {
            WebKitFeature* feature = webkit_feature_list_get(features, i);
            if (std::string_view(webkit_feature_get_identifier(feature)) == "ServiceWorkers") {
                found = webkit_feature_ref(feature);
            }
        }
        webkit_feature_list_unref(features);
        return found;
    }();
    // An engine without the feature has no service workers to turn off (and what one would
    // store is measured with the rest).
    if (serviceWorkers) {
        webkit_settings_set_feature_enabled(settings, serviceWorkers, FALSE);
    }
}

void WebKitStorageBudget::setTotalBytesForTesting(uint64_t bytes) {
    state().totalBytes = bytes;
}

uint64_t WebKitStorageBudget::countedBytesForTesting() {
    const auto& count = state().count;
    return count ? count->total() : 0;
}

bool WebKitStorageBudget::countStartedForTesting() {
    const auto& count = state().count;
    return count && count->started();
}

void WebKitStorageBudget::resetForTesting() {
    State& s = state();
    if (s.ahead) {
        s.ahead->thread.join();
    }
    s.count.reset();
    if (s.manager) {
        g_object_unref(s.manager);
    }
    const unsigned generation = s.generation;
    std::string temporaryFolder = std::move(s.temporaryFolder);
    s = State{};
    s.generation = generation + 1;
    // The process's temporary folder stays what its processes were given.
    s.temporaryFolder = std::move(temporaryFolder);
}
