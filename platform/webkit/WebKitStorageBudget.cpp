#include "platform/webkit/WebKitStorageBudget.h"

#include "platform/base/Check.h"
#include "platform/base/ProcessEnd.h"
#include "platform/base/ProcessResets.h"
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
    std::function<void()> stop;
    // The origins the view's page and frames navigated to (a frame of another origin keeps
    // its stores under the page's origin), and whether there were more than are kept.
    std::set<std::string> navigated = {};
    bool navigatedToMany = false;
};

// What a view remembers of where its frames went.
constexpr size_t kMaximumNavigatedOrigins = 64;

struct State {
    uint64_t totalBytes = WebKitStorageBudget::kTotalBytes;
    std::string temporaryFolder;
    WebKitWebsiteDataManager* manager = nullptr;
    std::vector<Watched> views;
    unsigned nextId = 1;
    std::unique_ptr<WebKitStorageCount> count;
    // The page origins whose stores are being removed (their bytes are on their way out),
    // and whether the HTTP cache is being cleared; answers of a former home or of a state
    // before a reset carry an older generation and are dropped.
    std::set<std::string> removing;
    bool clearingCache = false;
    unsigned generation = 0;
    // Past the budget with no origin storing: a line now and then.
    std::unique_ptr<ThrottledLog> unnamedLog;
    // What the temporary folder held when a page was last stopped for growth there.
    uint64_t stranded = 0;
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
    std::optional<WebKitStorageCount::Origin> origin;
    if (g_uri_get_scheme(parsed) && g_uri_get_host(parsed)) {
        const int port = g_uri_get_port(parsed);
        origin = WebKitStorageCount::Origin{g_uri_get_scheme(parsed), g_uri_get_host(parsed),
                                            static_cast<unsigned>(std::max(port, 0))};
    }
    g_uri_unref(parsed);
    return origin;
}

// The origin of the page `view` shows.
std::optional<WebKitStorageCount::Origin> originOfView(WebKitWebView* view) {
    return originOfURL(webkit_web_view_get_uri(view));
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
    if (removal.generation == s.generation) {
        if (removal.origin.empty()) {
            s.clearingCache = false;
        } else {
            s.removing.erase(removal.origin);
        }
    }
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
// stores file by file.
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
    for (const auto& store : writer.stores) {
        const std::string name = recordNameOf(store.origin.host);
        if (othersNames.contains(name)) {
            removeStore(store.path);
        } else {
            names.insert(name);
        }
    }
    if (names.empty()) {
        return;
    }
    s.removing.insert(writer.top.url());
    webkit_website_data_manager_fetch(
        s.manager, kStoredTypes, nullptr, &fetched,
        new RecordsWanted{{s.generation, writer.top.url()}, std::move(names)});
}

// Stops the pages of `writer`'s origin, whatever process they share, and removes what it
// stored.
void stopWriter(const Writer& writer, const WebKitStorageCount::Report& report) {
    State& s = state();
    // Where only frames of other origins stored lately, the pages of the writer's origin
    // that went to none of them (other ads of the same server, say) are no writers.
    std::set<std::string> framesStoring;
    bool pageStoring = false;
    // (WebKit touches the page origin's own folder as its frames store: only what grew there
    // tells that the page stored.)
    for (const auto& store : writer.stores) {
        if (store.origin == store.top) {
            pageStoring = pageStoring || store.grown > 0;
        } else if (store.grown > 0 || store.changedLately) {
            framesStoring.insert(store.origin.url());
        }
    }
    const auto wentToAFrameStoring = [&](const Watched& watched) {
        return watched.navigatedToMany || std::any_of(framesStoring.begin(), framesStoring.end(),
                                                      [&](const std::string& origin) {
                                                          return watched.navigated.contains(origin);
                                                      });
    };
    std::vector<std::function<void()>> stops;
    std::vector<std::function<void()>> stopsOfTheOrigin;
    for (const Watched& watched : s.views) {
        if (originOfView(watched.view) == writer.top) {
            stopsOfTheOrigin.push_back(watched.stop);
            if (pageStoring || framesStoring.empty() || wentToAFrameStoring(watched)) {
                stops.push_back(watched.stop);
            }
        }
    }
    // A frame that went where no navigation was seen (one written by script): every page of
    // the origin, as none can be told apart.
    if (stops.empty()) {
        stops = std::move(stopsOfTheOrigin);
    }
    NSLog("WebKitStorageBudget: %@ stored past the home's web storage budget (%.1f MB of "
          "%.1f MB): %d of its pages stopped and what it stored removed",
          NSLogExcerpt(writer.top.url()), megabytes(report.total), megabytes(s.totalBytes),
          static_cast<int>(stops.size()));
    // What the origins that stored lately keep goes; what other frames under the same page
    // origin keep stays.
    Writer stored = writer;
    if (pageStoring || !framesStoring.empty()) {
        std::erase_if(stored.stores, [&](const auto& store) {
            return store.origin == store.top ? !pageStoring
                                             : !framesStoring.contains(store.origin.url());
        });
    }
    removeStores(stored, report);
    for (const auto& stop : stops) {
        stop();
    }
}

void clearCache() {
    State& s = state();
    if (!s.clearingCache) {
        s.clearingCache = true;
        webkit_website_data_manager_clear(s.manager, WEBKIT_WEBSITE_DATA_DISK_CACHE, 0, nullptr,
                                          &cleared, new Removal{s.generation, {}});
    }
}

// The count passed the budget: the HTTP cache goes first; then the origin that stored the
// most since the last report, and the next ones while what the origins left running keep is
// still past the budget (pages of several origins may store side by side). What has no
// origin (WebKit's temporary files, its own state) is nobody's to stop for: an origin that
// stored nothing meanwhile is never stopped.
void pastTheBudget(const WebKitStorageCount::Report& report) {
    CHECK_ON_MAIN_THREAD();
    State& s = state();
    // The temporary files a stopped page's frames left: WebKit keeps them to the end of
    // the launch, and no other page is stopped for them.
    uint64_t total = report.total - std::min(report.total, std::min(report.temporary, s.stranded));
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
    if (report.unnamedGrown > 0 &&
        (storing.empty() || report.unnamedGrown > storing.front()->grown)) {
        // What grew the most has no origin: WebKit's temporary files, where the Blobs of a
        // frame of another origin go (WebKit keeps its stores in memory). The page that made
        // them is one whose frames of another origin made their stores lately; it goes first
        // (an origin whose store merely caught up with what it wrote before, as a database
        // does, grew less).
        for (const auto& entry : writers) {
            const Writer& writer = entry.second;
            const bool lately =
                std::any_of(writer.stores.begin(), writer.stores.end(), [](const auto& store) {
                    return store.changedLately && !(store.origin == store.top);
                });
            const bool shown = std::any_of(s.views.begin(), s.views.end(), [&](const auto& w) {
                return originOfView(w.view) == writer.top;
            });
            if (lately && shown) {
                std::erase(storing, &writer);
                storing.insert(storing.begin(), &writer);
                s.stranded = report.temporary;
                break;
            }
        }
    }
    for (const Writer* writer : storing) {
        stopWriter(*writer, report);
        named -= std::min(named, writer->bytes);
        if (named <= s.totalBytes) {
            return;
        }
    }
    if (storing.empty()) {
        s.unnamedLog->write(NSString::stringWithFormat(
            "WebKitStorageBudget: the web storage is past the home's budget (%.1f MB of %.1f MB), "
            "and no origin stored past it since the last look: nothing stopped",
            megabytes(report.total), megabytes(s.totalBytes)));
    }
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
    s.stranded = 0;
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

void WebKitStorageBudget::noteNavigation(unsigned id, const char* url) {
    CHECK_ON_MAIN_THREAD();
    const auto origin = originOfURL(url);
    for (Watched& watched : state().views) {
        if (watched.id == id && origin) {
            if (watched.navigated.size() < kMaximumNavigatedOrigins) {
                watched.navigated.insert(origin->url());
            } else if (!watched.navigated.contains(origin->url())) {
                watched.navigatedToMany = true;
            }
        }
    }
}

unsigned WebKitStorageBudget::watch(WebKitWebView* view, std::function<void()> stop) {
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
