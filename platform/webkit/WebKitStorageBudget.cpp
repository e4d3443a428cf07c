#include "platform/webkit/WebKitStorageBudget.h"

#include "platform/base/Check.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/NSLog.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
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
// The folder of the HTTP cache, under the caches.
constexpr const char* kHTTPCacheFolder = "WebKitCache";

// What may be removed as one: an origin's folder, or one thing of the engine's.
struct Unit {
    std::set<fs::path> paths;
    uint64_t bytes = 0;
    fs::file_time_type newest = fs::file_time_type::min();
    bool httpCache = false;
};

struct Measurement {
    uint64_t total = 0;
    // The files of several names met (the HTTP cache links each body into its entry),
    // counted once.
    std::set<std::pair<dev_t, ino_t>> linked;
    uint64_t httpCache = 0;
    bool capped = false;
    std::map<std::string, Unit> units;
    // The bytes of each origin that can be told by name ("http_127.0.0.1_8080", as WebKit
    // names their folders).
    std::map<std::string, uint64_t> origins;
};

// Where a file lies among the units of one of the two folders. WebKit keeps an origin's
// IndexedDB in databases/indexeddb/v1/ORIGIN and its local storage in
// localstorage/ORIGIN.localstorage (with the database's -wal and -shm beside it), both by
// name; newer storage and the cache storage in a folder per origin named by a salted hash.
// Anything else is one unit per entry at the top. The salts are never removed: the hashed
// folders are found by them.
struct Place {
    std::string unit;
    fs::path path;
    std::string origin;
};

std::optional<Place> placeOf(const fs::path& root, bool data, const fs::path& file) {
    std::vector<std::string> parts;
    for (const fs::path& part : file.lexically_relative(root)) {
        parts.push_back(part.string());
    }
    if (parts.empty() || parts.back() == "salt") {
        return std::nullopt;
    }
    const auto under = [&](std::initializer_list<const char*> folders) {
        if (parts.size() <= folders.size()) {
            return false;
        }
        size_t i = 0;
        for (const char* folder : folders) {
            if (parts[i++] != folder) {
                return false;
            }
        }
        return true;
    };
    if (data && under({"databases", "indexeddb", "v1"})) {
        fs::path folder = root / "databases" / "indexeddb" / "v1" / parts[3];
        return Place{folder.string(), folder, parts[3]};
    }
    if (data && parts.size() == 2 && parts[0] == "localstorage") {
        const std::string origin = parts[1].substr(0, parts[1].find(".localstorage"));
        return Place{(root / "localstorage" / origin).string(), file, origin};
    }
    if ((data && under({"storage"})) || (!data && under({"CacheStorage"}))) {
        fs::path folder = root / parts[0] / parts[1];
        return Place{folder.string(), folder, {}};
    }
    return Place{(root / parts[0]).string(), root / parts[0], {}};
}

// The bytes a file takes: its blocks, or its length when that is more.
uint64_t bytesOf(const struct stat& file) {
    return std::max<uint64_t>(static_cast<uint64_t>(std::max<off_t>(file.st_size, 0)),
                              static_cast<uint64_t>(file.st_blocks) * 512);
}

void measureFolder(const fs::path& root, bool data, Measurement& measurement, size_t& entries) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (++entries > WebKitStorageBudget::kMaximumEntries) {
            measurement.capped = true;
            return;
        }
        struct stat file {};
        if (lstat(it->path().c_str(), &file) != 0 || !S_ISREG(file.st_mode) ||
            (file.st_nlink > 1 && !measurement.linked.emplace(file.st_dev, file.st_ino).second)) {
            continue;
        }
        const uint64_t bytes = bytesOf(file);
        measurement.total += bytes;
        const auto place = placeOf(root, data, it->path());
        if (!place) {
            continue;
        }
        Unit& unit = measurement.units[place->unit];
        unit.paths.insert(place->path);
        unit.bytes += bytes;
        std::error_code timeError;
        unit.newest = std::max(unit.newest, it->last_write_time(timeError));
        unit.httpCache =
            !data && it->path().lexically_relative(root).begin()->string() == kHTTPCacheFolder;
        if (unit.httpCache) {
            measurement.httpCache += bytes;
        }
        if (!place->origin.empty()) {
            measurement.origins[place->origin] += bytes;
        }
    }
}

Measurement measure(const fs::path& data, const fs::path& cache) {
    Measurement measurement;
    size_t entries = 0;
    measureFolder(data, true, measurement, entries);
    measureFolder(cache, false, measurement, entries);
    return measurement;
}

// Removes what is neither a regular file nor a folder under `root` (and `root` itself when
// it is such a thing): WebKit opens its files blocking and following links.
void setAsideNonRegular(const fs::path& root, int& lines) {
    std::vector<fs::path> found;
    struct stat top {};
    if (lstat(root.c_str(), &top) != 0) {
        return;
    }
    if (!S_ISDIR(top.st_mode)) {
        if (!S_ISREG(top.st_mode)) {
            found.push_back(root);
        }
    } else {
        std::error_code error;
        size_t entries = 0;
        for (fs::recursive_directory_iterator it(root, error), end;
             !error && it != end && ++entries <= WebKitStorageBudget::kMaximumEntries;
             it.increment(error)) {
            struct stat file {};
            if (lstat(it->path().c_str(), &file) == 0 && !S_ISREG(file.st_mode) &&
                !S_ISDIR(file.st_mode)) {
                found.push_back(it->path());
            }
        }
    }
    for (const fs::path& path : found) {
        const bool removed = ::unlink(path.c_str()) == 0;
        if (++lines <= kSetAsideLinesAtMost) {
            NSLog("WebKitStorageBudget: %@ in the web storage is not a regular file: %@",
                  path.string(), removed ? "removed" : "could not be removed");
        }
    }
}

struct Watched {
    unsigned id;
    WebKitWebView* view;
    std::function<void()> stop;
};

struct State {
    uint64_t totalBytes = WebKitStorageBudget::kTotalBytes;
    WebKitWebsiteDataManager* manager = nullptr;
    fs::path data;
    fs::path cache;
    std::vector<Watched> views;
    unsigned nextId = 1;
    unsigned source = 0;
    // The origins' bytes at the last measurement, whose growth tells the writer.
    std::map<std::string, uint64_t> lastOrigins;
    // The origins whose stored data the data manager is removing (their bytes no longer
    // count), and whether it is clearing a type of every origin's; answers of a former home
    // or of a state before a reset carry an older generation and are dropped.
    std::set<std::string> removing;
    bool clearing = false;
    unsigned generation = 0;
};

State& state() {
    static State* state = new State;
    return *state;
}

uint64_t megabytes(uint64_t bytes) {
    return (bytes + kMegabyte - 1) / kMegabyte;
}

// The scheme, host and port of an origin named as WebKit's folders name it
// ("http_127.0.0.1_8080"; port 0 for the scheme's own); none for another name.
struct OriginParts {
    std::string scheme;
    std::string host;
    std::string port;
};

std::optional<OriginParts> partsOf(const std::string& origin) {
    const size_t scheme = origin.find('_');
    const size_t port = origin.rfind('_');
    if (scheme == std::string::npos || port <= scheme) {
        return std::nullopt;
    }
    return OriginParts{origin.substr(0, scheme), origin.substr(scheme + 1, port - scheme - 1),
                       origin.substr(port + 1)};
}

std::string originURL(const std::string& origin) {
    const auto parts = partsOf(origin);
    return parts
               ? parts->scheme + "://" + parts->host + (parts->port == "0" ? "" : ":" + parts->port)
               : origin;
}

std::string originHost(const std::string& origin) {
    const auto parts = partsOf(origin);
    return parts ? parts->host : origin;
}

// The name WebKit's folders give the origin of the page `view` shows; empty for none.
std::string originOfView(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    if (!parsed) {
        return {};
    }
    std::string origin;
    if (g_uri_get_scheme(parsed) && g_uri_get_host(parsed)) {
        const int port = g_uri_get_port(parsed);
        origin = std::string(g_uri_get_scheme(parsed)) + "_" + g_uri_get_host(parsed) + "_" +
                 std::to_string(port < 0 ? 0 : port);
    }
    g_uri_unref(parsed);
    return origin;
}

// A removal under way: the home's generation it was asked in, and the origin whose data
// goes (empty for every origin's).
struct Removal {
    unsigned generation;
    std::string origin;
};

void finishRemoval(const Removal& removal) {
    State& s = state();
    if (removal.generation == s.generation) {
        if (removal.origin.empty()) {
            s.clearing = false;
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

void fetched(GObject* source, GAsyncResult* result, void* data) {
    std::unique_ptr<Removal> removal(static_cast<Removal*>(data));
    auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(source);
    GList* records = webkit_website_data_manager_fetch_finish(manager, result, nullptr);
    if (removal->generation != state().generation) {
        g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
        return;
    }
    const std::string host = originHost(removal->origin);
    GList* origin = nullptr;
    for (GList* item = records; item; item = item->next) {
        auto* record = static_cast<WebKitWebsiteData*>(item->data);
        const char* name = webkit_website_data_get_name(record);
        if (name && (host == name || host == std::string("www.") + name)) {
            origin = g_list_prepend(origin, record);
        }
    }
    if (origin) {
        webkit_website_data_manager_remove(manager, kStoredTypes, origin, nullptr, &removed,
                                           removal.release());
    } else {
        // The data manager names the origin otherwise than its folders do: what every
        // origin stored goes rather than the budget.
        webkit_website_data_manager_clear(manager, kStoredTypes, 0, nullptr, &cleared,
                                          removal.release());
    }
    g_list_free(origin);
    g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
}

// Stops the pages of `origin` that may be stopped and removes what it stored.
void stopOrigin(const std::string& origin, uint64_t stored) {
    State& s = state();
    std::vector<std::function<void()>> stops;
    for (const Watched& watched : s.views) {
        if (watched.stop && originOfView(watched.view) == origin) {
            stops.push_back(watched.stop);
        }
    }
    NSLog("WebKitStorageBudget: %@ stored past the home's web storage budget (%llu MB of "
          "%llu MB): %d of its pages stopped and what it stored removed",
          originURL(origin), static_cast<unsigned long long>(megabytes(stored)),
          static_cast<unsigned long long>(megabytes(s.totalBytes)), static_cast<int>(stops.size()));
    s.removing.insert(origin);
    webkit_website_data_manager_fetch(s.manager, kStoredTypes, nullptr, &fetched,
                                      new Removal{s.generation, origin});
    for (const auto& stop : stops) {
        stop();
    }
}

// Clears `types` of every origin, unless a clear is under way.
void clearAll(WebKitWebsiteDataTypes types) {
    State& s = state();
    if (!s.clearing) {
        s.clearing = true;
        webkit_website_data_manager_clear(s.manager, types, 0, nullptr, &cleared,
                                          new Removal{s.generation, {}});
    }
}

int checkFolders(void*) {
    State& s = state();
    Measurement measurement = measure(s.data, s.cache);
    std::map<std::string, uint64_t> last = std::exchange(s.lastOrigins, measurement.origins);
    for (const std::string& origin : s.removing) {
        measurement.total -= std::min(measurement.total, measurement.origins[origin]);
        measurement.origins.erase(origin);
    }
    if (measurement.total <= s.totalBytes && !measurement.capped) {
        return G_SOURCE_CONTINUE;
    }
    uint64_t stored = measurement.total - std::min(measurement.total, measurement.httpCache);
    if (measurement.capped) {
        // More files than a measurement reads: past the budget, whatever their bytes.
        stored = std::max(stored, s.totalBytes + 1);
    } else if (stored <= s.totalBytes) {
        // The cache is only a cache.
        clearAll(WEBKIT_WEBSITE_DATA_DISK_CACHE);
        return G_SOURCE_CONTINUE;
    }
    // The writers: the origins that grew since the last measurement, those that grew the
    // most first (pages of several origins may store side by side), else the one that holds
    // the most; stopped until what is left is within the budget.
    std::vector<std::pair<uint64_t, std::string>> writers;
    for (const auto& [origin, bytes] : measurement.origins) {
        const auto before = last.find(origin);
        const uint64_t growth =
            before == last.end() ? bytes : bytes - std::min(bytes, before->second);
        if (growth > 0) {
            writers.emplace_back(growth, origin);
        }
    }
    std::sort(writers.rbegin(), writers.rend());
    if (writers.empty() && !measurement.origins.empty()) {
        const auto largest =
            std::max_element(measurement.origins.begin(), measurement.origins.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        writers.emplace_back(largest->second, largest->first);
    }
    for (const auto& [growth, writer] : writers) {
        if (stored <= s.totalBytes) {
            break;
        }
        stopOrigin(writer, stored);
        stored -= std::min(stored, measurement.origins[writer]);
    }
    if (writers.empty() && !s.clearing) {
        NSLog("WebKitStorageBudget: the pages stored past the home's web storage budget (%llu "
              "MB of %llu MB) where no origin can be told: what every origin stored removed",
              static_cast<unsigned long long>(megabytes(stored)),
              static_cast<unsigned long long>(megabytes(s.totalBytes)));
        clearAll(kStoredTypes);
    }
    return G_SOURCE_CONTINUE;
}

void startOrStopWatching() {
    State& s = state();
    const bool wanted = s.manager && !s.views.empty();
    if (wanted && s.source == 0) {
        s.source =
            g_timeout_add(WebKitStorageBudget::kWatchIntervalMilliseconds, &checkFolders, nullptr);
    } else if (!wanted && s.source != 0) {
        g_source_remove(s.source);
        s.source = 0;
    }
}

const ProcessResets::Registration kWebKitStorageBudgetReset(ProcessResets::Stage::Frameworks,
                                                            &WebKitStorageBudget::resetForTesting);

} // namespace

void WebKitStorageBudget::prepareFolders(const std::string& data, const std::string& cache) {
    CHECK_ON_MAIN_THREAD();
    // Only what lies in the home through folders of its own is ever removed: a folder of the
    // home linked elsewhere leads out of it.
    std::vector<fs::path> roots;
    for (const fs::path& root : {fs::path(data), fs::path(cache)}) {
        std::error_code error;
        if (HomeFolder(root.parent_path().string()).isOpen()) {
            roots.push_back(root);
        } else if (fs::exists(root, error)) {
            NSLog("WebKitStorageBudget: %@ lies behind a link out of the home: nothing there is "
                  "removed",
                  root.string());
        }
    }
    const auto removeUnder = [](const fs::path& path) {
        HomeFolder(path.parent_path().string()).removeTree(path.filename().string());
    };
    int lines = 0;
    for (const fs::path& root : roots) {
        setAsideNonRegular(root, lines);
    }
    if (lines > kSetAsideLinesAtMost) {
        NSLog("WebKitStorageBudget: %d more things in the web storage were not regular files",
              lines - kSetAsideLinesAtMost);
    }
    Measurement measurement;
    size_t entries = 0;
    for (const fs::path& root : roots) {
        measureFolder(root, root == fs::path(data), measurement, entries);
    }
    if (measurement.capped) {
        // Too many entries to measure at every look while pages run: what pages left is
        // let go whole, so that this launch's pages are measured again.
        for (const fs::path& root : roots) {
            removeUnder(root);
        }
        NSLog("WebKitStorageBudget: the home's web storage held more than %zu entries: all of "
              "it removed",
              static_cast<size_t>(kMaximumEntries));
        return;
    }
    const uint64_t budget = state().totalBytes;
    if (measurement.total <= budget) {
        return;
    }
    // The cache first, then the units used longest ago, until half the budget is left for
    // this launch's pages.
    std::vector<const Unit*> units;
    for (const auto& [name, unit] : measurement.units) {
        units.push_back(&unit);
    }
    std::sort(units.begin(), units.end(), [](const Unit* a, const Unit* b) {
        return a->httpCache != b->httpCache ? a->httpCache : a->newest < b->newest;
    });
    uint64_t left = measurement.total;
    int removed = 0;
    for (const Unit* unit : units) {
        if (left <= budget / 2) {
            break;
        }
        for (const fs::path& path : unit->paths) {
            removeUnder(path);
        }
        left -= std::min(left, unit->bytes);
        ++removed;
    }
    NSLog("WebKitStorageBudget: the home's web storage held %llu MB, past its budget of %llu "
          "MB: %d of its stores used longest ago removed",
          static_cast<unsigned long long>(megabytes(measurement.total)),
          static_cast<unsigned long long>(megabytes(budget)), removed);
}

void WebKitStorageBudget::watchFolders(WebKitWebsiteDataManager* manager, const std::string& data,
                                       const std::string& cache) {
    CHECK_ON_MAIN_THREAD();
    State& s = state();
    if (s.manager) {
        g_object_unref(s.manager);
    }
    s.manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_ref(manager));
    s.data = data;
    s.cache = cache;
    s.lastOrigins.clear();
    s.removing.clear();
    s.clearing = false;
    ++s.generation;
    startOrStopWatching();
}

unsigned WebKitStorageBudget::watch(WebKitWebView* view, std::function<void()> stop) {
    CHECK_ON_MAIN_THREAD();
    State& s = state();
    const unsigned id = s.nextId++;
    s.views.push_back({id, view, std::move(stop)});
    startOrStopWatching();
    return id;
}

void WebKitStorageBudget::unwatch(unsigned id) {
    CHECK_ON_MAIN_THREAD();
    std::erase_if(state().views, [&](const Watched& watched) { return watched.id == id; });
    startOrStopWatching();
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

void WebKitStorageBudget::resetForTesting() {
    State& s = state();
    if (s.source != 0) {
        g_source_remove(s.source);
    }
    if (s.manager) {
        g_object_unref(s.manager);
    }
    const unsigned generation = s.generation;
    s = State{};
    s.generation = generation + 1;
}
