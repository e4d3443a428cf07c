#include "platform/webkit/WebKitStorageCount.h"

#include "platform/base/Check.h"
#include "platform/base/Clock.h"
#include "platform/base/ProcessResets.h"
#include "platform/foundation/HomeFolder.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

struct WebKitStorageCount::Shared {
    std::atomic<uint64_t> total{0};
    std::atomic<bool> started{false};
    // Whether a report is on its way to the main thread, or being heard.
    std::atomic<bool> reporting{false};
    // Main thread only: false once the count is gone.
    bool alive = true;
    std::function<void(Report)> past;
};

namespace {

// The folder of the HTTP cache, under the caches.
constexpr const char* kHTTPCacheFolder = "WebKitCache";
// A store that grew no longer ago than this at a report is storing; one that grew before,
// and not since, is idle.
constexpr auto kRecent = std::chrono::seconds(1);
bool changeEvents = true;
std::optional<size_t> watchesAtMost;

const ProcessResets::Registration kWebKitStorageCountReset(ProcessResets::Stage::Frameworks, [] {
    changeEvents = true;
    watchesAtMost.reset();
});

// How often the folders whose changes cannot be heard are read again (seconds), and the
// most of the thread's time those reads may take: past it, they come less often.
constexpr double kReadAgainSeconds = 0.25;
constexpr double kReadAgainShareAtMost = 0.05;
// A store changed no longer ago than this is one of those in use lately.
constexpr auto kLately = std::chrono::seconds(5);
// The most an `origin` file is read of: two origins' names.
constexpr size_t kOriginFileBytesAtMost = 4096;
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ATTRIB |
                                    IN_DONT_FOLLOW | IN_ONLYDIR | IN_EXCL_UNLINK;

// Reads one string as WebKit writes it: a 32-bit length, whether its characters are 8-bit,
// then the characters.
std::optional<std::string> readString(const std::string& data, size_t& at) {
    uint32_t length = 0;
    if (at + 5 > data.size()) {
        return std::nullopt;
    }
    std::memcpy(&length, data.data() + at, 4);
    const bool latin1 = data[at + 4] != 0;
    at += 5;
    const size_t bytes = latin1 ? length : size_t{length} * 2;
    if (length > kOriginFileBytesAtMost || at + bytes > data.size()) {
        return std::nullopt;
    }
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // A name outside Latin-1 is kept as its low bytes: only compared, never shown whole.
        text.push_back(latin1 ? data[at + i] : data[at + 2 * i]);
    }
    at += bytes;
    return text;
}

std::optional<WebKitStorageCount::Origin> readOrigin(const std::string& data, size_t& at) {
    auto scheme = readString(data, at);
    auto host = scheme ? readString(data, at) : std::nullopt;
    if (!host || at >= data.size()) {
        return std::nullopt;
    }
    WebKitStorageCount::Origin origin{*scheme, *host, 0};
    if (data[at++] != 0) {
        uint16_t port = 0;
        if (at + 2 > data.size()) {
            return std::nullopt;
        }
        std::memcpy(&port, data.data() + at, 2);
        at += 2;
        origin.port = port;
    }
    return origin;
}

} // namespace

uint64_t WebKitStorageCount::bytesOf(const struct stat& file) {
    return std::max<uint64_t>(static_cast<uint64_t>(std::max<off_t>(file.st_size, 0)),
                              static_cast<uint64_t>(file.st_blocks) * 512);
}

WebKitStorageCount::Place WebKitStorageCount::placeOf(const Root& root, const std::string& path) {
    std::vector<std::string> parts;
    for (const fs::path& part : fs::path(path).lexically_relative(root.path)) {
        parts.push_back(part.string());
    }
    if (parts.empty() || parts[0] == "." || root.kind == Kind::Temporary) {
        return {root.path, std::nullopt, false};
    }
    const auto under = [&](std::initializer_list<const char*> folders) {
        return parts.size() > folders.size() &&
               std::equal(folders.begin(), folders.end(), parts.begin());
    };
    if (root.kind == Kind::Data && under({"databases", "indexeddb", "v1"})) {
        return {root.path + "/databases/indexeddb/v1/" + parts[3],
                Origin::fromFolderName(parts[3])};
    }
    if (root.kind == Kind::Data && parts.size() == 2 && parts[0] == "localstorage") {
        const std::string origin = parts[1].substr(0, parts[1].find(".localstorage"));
        return {root.path + "/localstorage/" + origin, Origin::fromFolderName(origin)};
    }
    if (root.kind == Kind::Data && parts.size() >= 4 && parts[0] == "storage") {
        return {root.path + "/storage/" + parts[1] + "/" + parts[2], std::nullopt};
    }
    if (root.kind == Kind::Caches && parts.size() >= 3 && parts[0] == "CacheStorage") {
        return {root.path + "/CacheStorage/" + parts[1], std::nullopt};
    }
    return {root.path + "/" + parts[0], std::nullopt,
            root.kind == Kind::Caches && parts[0] == kHTTPCacheFolder};
}

std::string WebKitStorageCount::Origin::url() const {
    return scheme + "://" + host + (port == 0 ? "" : ":" + std::to_string(port));
}

std::optional<WebKitStorageCount::Origin>
WebKitStorageCount::Origin::fromFolderName(const std::string& name) {
    const size_t scheme = name.find('_');
    const size_t port = name.rfind('_');
    if (scheme == std::string::npos || port <= scheme || port + 1 >= name.size() ||
        name.find_first_not_of("0123456789", port + 1) != std::string::npos ||
        name.size() - port > 6) {
        return std::nullopt;
    }
    return Origin{name.substr(0, scheme), name.substr(scheme + 1, port - scheme - 1),
                  static_cast<unsigned>(std::stoul(name.substr(port + 1)))};
}

std::optional<WebKitStorageCount::Origins>
WebKitStorageCount::originsOf(const std::string& contents) {
    size_t at = 0;
    auto top = readOrigin(contents, at);
    auto origin = top ? readOrigin(contents, at) : std::nullopt;
    if (!origin) {
        return std::nullopt;
    }
    return Origins{*top, *origin};
}

// The thread and what only it touches.
class WebKitStorageCount::Counter {
public:
    Counter(std::vector<Root> roots, uint64_t bound, std::shared_ptr<Shared> shared)
        : roots_(std::move(roots)), bound_(bound), shared_(std::move(shared)),
          watchesAtMost_(watchesAtMost) {
        inotify_ = changeEvents ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        CHECK(wake_ >= 0);
        thread_ = std::thread([this] { run(); });
    }
    ~Counter() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
        thread_.join();
        if (inotify_ >= 0) {
            ::close(inotify_);
        }
        ::close(wake_);
    }

private:
    struct Unit {
        uint64_t bytes = 0;
        uint64_t grown = 0;
        // When it last grew: growth older than kRecent at a report is not reported.
        std::chrono::steady_clock::time_point grewAt;
        // When a file of it last changed in any way (made, written, emptied).
        std::chrono::steady_clock::time_point changedAt;
        std::optional<Origins> origins;
        bool httpCache = false;
    };
    using Inode = std::pair<dev_t, ino_t>;
    struct File {
        Inode inode;
        std::string unit;
    };
    // A file's contents, whatever names it has.
    struct Body {
        uint64_t bytes = 0;
        // Its names, the newest last: it is counted with the unit of that one.
        std::vector<std::string> names;
        std::string unit;
    };

    void run() {
        pthread_setname_np(pthread_self(), "web storage");
        readAll();
        shared_->started = true;
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
        while (true) {
            fds[0].revents = fds[1].revents = 0;
            const int ready = ::poll(fds, 2, unwatched_.empty() ? -1 : millisecondsToReadAgain());
            if (ready < 0 && errno != EINTR) {
                return;
            }
            if (fds[1].revents != 0) {
                return;
            }
            const uint64_t before = total_;
            bool changed = false;
            if (fds[0].revents != 0) {
                changed = takeEvents();
            }
            if (!unwatched_.empty() && clockNow() >= readAgainAt_) {
                readAgain();
                changed = changed || total_ != before;
            }
            if (changed) {
                reportIfPast();
            }
        }
    }

    // Takes in the change events waiting; whether there were any.
    bool takeEvents() {
        alignas(inotify_event) char buffer[64 * 1024];
        std::set<std::string> changed;
        bool overflowed = false;
        bool any = false;
        // Every event waiting is taken before the count is looked at: a write in many
        // pieces is one change of its file.
        while (true) {
            const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
            if (length <= 0) {
                break;
            }
            any = true;
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                if (event->mask & IN_Q_OVERFLOW) {
                    overflowed = true;
                    continue;
                }
                const auto folder = folders_.find(event->wd);
                if (folder == folders_.end()) {
                    continue;
                }
                if (event->mask & IN_IGNORED) {
                    watched_.erase(folder->second);
                    folders_.erase(folder);
                    continue;
                }
                changed.insert(event->len > 0 ? folder->second + "/" + event->name
                                              : folder->second);
            }
        }
        if (overflowed) {
            readAll();
        } else {
            for (const std::string& path : changed) {
                look(path, true);
            }
        }
        return any;
    }

    // Forgets everything and reads the roots again (at start, and when events were lost).
    void readAll() {
        for (const auto& [wd, folder] : folders_) {
            inotify_rm_watch(inotify_, wd);
        }
        folders_.clear();
        watched_.clear();
        unwatched_.clear();
        files_.clear();
        bodies_.clear();
        units_.clear();
        total_ = 0;
        for (const Root& root : roots_) {
            look(root.path, false);
        }
        publish();
    }

    static double clockNow() { return Clock::current().monotonicNow(); }

    int millisecondsToReadAgain() const {
        // At most a period from now: a clock a test moves on is seen within one.
        const double left = std::clamp(readAgainAt_ - clockNow(), 0.0, kReadAgainSeconds);
        return static_cast<int>(std::ceil(left * 1000));
    }

    // Reads again the folders whose changes are not heard, then waits a period, or longer
    // when reading them took more than their share of the thread's time.
    void readAgain() {
        const double began = threadSeconds();
        const std::vector<std::string> folders(unwatched_.begin(), unwatched_.end());
        for (const std::string& folder : folders) {
            // One read before may have forgotten it, or watched it.
            if (unwatched_.contains(folder)) {
                readFolderAgain(folder);
            }
        }
        publish();
        const double spent = threadSeconds() - began;
        readAgainAt_ = clockNow() + std::max(kReadAgainSeconds, spent / kReadAgainShareAtMost);
    }

    static double threadSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }

    // Takes in what an unwatched folder holds now, as changes: its files, the folders new in
    // it; what it no longer holds is forgotten. The folders under it are left to their own
    // events, or to their own reads.
    void readFolderAgain(const std::string& folder) {
        struct stat status {};
        if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            look(folder, true);
            return;
        }
        // There may be room for its watch now.
        watch(folder);
        std::set<std::string> names;
        if (DIR* listing = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(listing)) {
                const std::string_view name = entry->d_name;
                if (name != "." && name != "..") {
                    names.emplace(name);
                }
            }
            closedir(listing);
        }
        const std::string prefix = folder + "/";
        std::vector<std::string> gone;
        const auto goneFrom = [&](const auto& known) {
            for (const std::string& child : childrenIn(known, prefix)) {
                if (!names.contains(child.substr(prefix.size()))) {
                    gone.push_back(child);
                }
            }
        };
        goneFrom(files_);
        goneFrom(watched_);
        goneFrom(unwatched_);
        for (const std::string& path : gone) {
            forgetUnder(path);
        }
        for (const std::string& name : names) {
            const std::string path = prefix + name;
            if (!watched_.contains(path) && !unwatched_.contains(path)) {
                look(path, true);
            }
        }
    }

    // The paths of `known` (a map or set by path) directly under `prefix`.
    template <class Known>
    static std::vector<std::string> childrenIn(const Known& known, const std::string& prefix) {
        std::vector<std::string> children;
        for (auto it = known.lower_bound(prefix);
             it != known.end() && pathOf(*it).starts_with(prefix);) {
            const std::string& path = pathOf(*it);
            const size_t slash = path.find('/', prefix.size());
            if (slash == std::string::npos) {
                children.push_back(path);
                ++it;
            } else {
                // Past what lies under that child: '0' follows '/'.
                it = known.lower_bound(path.substr(0, slash) + '0');
            }
        }
        return children;
    }
    static const std::string& pathOf(const std::string& path) { return path; }
    template <class Value>
    static const std::string& pathOf(const std::pair<const std::string, Value>& entry) {
        return entry.first;
    }

    const Root* rootOf(const std::string& path) const {
        for (const Root& root : roots_) {
            if (path == root.path || path.starts_with(root.path + "/")) {
                return &root;
            }
        }
        return nullptr;
    }

    std::string unitOf(const Root& root, const std::string& path) {
        const Place place = placeOf(root, path);
        Unit& unit = units_[place.unit];
        if (place.named && !unit.origins) {
            unit.origins = Origins{*place.named, *place.named};
        }
        unit.httpCache = place.httpCache;
        return place.unit;
    }

    // Asks for the changes of `folder`; where they cannot be had, it is read again now and
    // then instead.
    void watch(const std::string& folder) {
        if (watched_.contains(folder)) {
            return;
        }
        const int wd = addWatch(folder);
        if (wd >= 0) {
            // The folder's watch under its former name, when it was renamed: the kernel keeps
            // one watch a folder, now this name's.
            if (const auto former = folders_.find(wd); former != folders_.end()) {
                watched_.erase(former->second);
            }
            folders_[wd] = folder;
            watched_[folder] = wd;
            unwatched_.erase(folder);
        } else if (errno != ENOENT && unwatched_.insert(folder).second && unwatched_.size() == 1) {
            readAgainAt_ = clockNow() + kReadAgainSeconds;
        }
    }

    int addWatch(const std::string& folder) {
        if (inotify_ < 0 || (watchesAtMost_ && folders_.size() >= *watchesAtMost_)) {
            errno = ENOSPC;
            return -1;
        }
        return inotify_add_watch(inotify_, folder.c_str(), kWatchedEvents);
    }

    // Takes in what `path` is now: a file counted anew, a folder watched and read, or
    // nothing (what was under it forgotten). `grown` counts the growth as writes.
    void look(const std::string& start, bool grown) {
        std::vector<std::string> pending{start};
        while (!pending.empty()) {
            const std::string path = std::move(pending.back());
            pending.pop_back();
            const Root* root = rootOf(path);
            struct stat file {};
            if (!root || lstat(path.c_str(), &file) != 0) {
                forgetUnder(path);
                continue;
            }
            if (S_ISDIR(file.st_mode)) {
                forgetFile(path);
                // Watched first, then read: what comes meanwhile is in both, and counted
                // once by its path.
                watch(path);
                if (DIR* folder = opendir(path.c_str())) {
                    while (const dirent* entry = readdir(folder)) {
                        const std::string_view name = entry->d_name;
                        if (name != "." && name != "..") {
                            pending.push_back(path + "/" + entry->d_name);
                        }
                    }
                    closedir(folder);
                }
            } else if (S_ISREG(file.st_mode)) {
                forgetUnder(path + "/");
                count(*root, path, file, grown);
            } else {
                // A link, a pipe: not followed, not counted.
                forgetUnder(path);
            }
        }
    }

    void count(const Root& root, const std::string& path, const struct stat& file, bool grown) {
        const Inode inode{file.st_dev, file.st_ino};
        auto known = files_.find(path);
        if (known != files_.end() && known->second.inode != inode) {
            forgetFile(path);
            known = files_.end();
        }
        Body& body = bodies_[inode];
        if (known == files_.end()) {
            const std::string unit = unitOf(root, path);
            files_[path] = {inode, unit};
            body.names.push_back(path);
            moveBody(body, unit, grown);
        }
        const uint64_t bytes = bytesOf(file);
        Unit& unit = units_[body.unit];
        if (grown) {
            unit.changedAt = std::chrono::steady_clock::now();
        }
        if (bytes >= body.bytes) {
            total_ += bytes - body.bytes;
            unit.bytes += bytes - body.bytes;
            // Growth is what was written past the bound: an origin that stored before the
            // total reached it, and not since, is not one that passed it.
            // Local storage WebKit writes out a while after its page stored, and holds to a
            // few MB an origin: its growth tells of no page storing now.
            const bool deferred = path.find("/localstorage/") != std::string::npos ||
                                  path.find("/LocalStorage/") != std::string::npos;
            if (grown && bytes > body.bytes && total_ > bound_ && !deferred) {
                unit.grown += bytes - body.bytes;
                unit.grewAt = std::chrono::steady_clock::now();
            }
        } else {
            total_ -= body.bytes - bytes;
            unit.bytes -= std::min(unit.bytes, body.bytes - bytes);
        }
        body.bytes = bytes;
        if (fs::path(path).filename() == "origin" && fs::path(path).parent_path() == body.unit) {
            readOriginFile(path, unit);
        }
    }

    // Counts `body` with `unit` from now on. A file moved or linked into another store (a
    // Blob record WebKit writes in its temporary folder first) is that store's: its bytes go
    // with it, and, past the bound, count as the store's growth rather than its former
    // unit's.
    void moveBody(Body& body, const std::string& unit, bool grown) {
        if (body.unit == unit) {
            return;
        }
        if (!body.unit.empty() && body.bytes > 0) {
            Unit& from = units_[body.unit];
            Unit& to = units_[unit];
            from.bytes -= std::min(from.bytes, body.bytes);
            to.bytes += body.bytes;
            if (grown) {
                const auto now = std::chrono::steady_clock::now();
                to.changedAt = now;
                if (total_ > bound_) {
                    from.grown -= std::min(from.grown, body.bytes);
                    to.grown += body.bytes;
                    to.grewAt = now;
                }
            }
        }
        body.unit = unit;
    }

    void readOriginFile(const std::string& path, Unit& unit) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        std::string contents(kOriginFileBytesAtMost, '\0');
        const ssize_t length = ::read(fd, contents.data(), contents.size());
        ::close(fd);
        contents.resize(static_cast<size_t>(std::max<ssize_t>(length, 0)));
        if (auto origins = WebKitStorageCount::originsOf(contents)) {
            unit.origins = *origins;
        }
    }

    void forgetFile(const std::string& path) {
        const auto known = files_.find(path);
        if (known == files_.end()) {
            return;
        }
        Body& body = bodies_.at(known->second.inode);
        std::erase(body.names, path);
        if (body.names.empty()) {
            Unit& unit = units_[body.unit];
            unit.bytes -= std::min(unit.bytes, body.bytes);
            total_ -= std::min(total_, body.bytes);
            bodies_.erase(known->second.inode);
        } else {
            // Its newest name gone, it is counted with the one before.
            moveBody(body, files_.at(body.names.back()).unit, false);
        }
        files_.erase(known);
    }

    // Forgets `path` and whatever was counted under it.
    void forgetUnder(const std::string& path) {
        forgetFile(path);
        const std::string prefix = path.ends_with("/") ? path : path + "/";
        for (auto it = files_.lower_bound(prefix);
             it != files_.end() && it->first.starts_with(prefix);) {
            const std::string file = (it++)->first;
            forgetFile(file);
        }
        const std::string self = path.ends_with("/") ? path.substr(0, path.size() - 1) : path;
        for (auto it = watched_.lower_bound(self);
             it != watched_.end() && it->first.starts_with(self);) {
            if (it->first == self || it->first.starts_with(prefix)) {
                inotify_rm_watch(inotify_, it->second);
                folders_.erase(it->second);
                it = watched_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = unwatched_.lower_bound(self);
             it != unwatched_.end() && it->starts_with(self);) {
            it = *it == self || it->starts_with(prefix) ? unwatched_.erase(it) : std::next(it);
        }
        for (auto it = units_.lower_bound(self);
             it != units_.end() && it->first.starts_with(self);) {
            if ((it->first == self || it->first.starts_with(prefix)) && it->second.bytes == 0) {
                it = units_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void publish() { shared_->total = total_; }

    void reportIfPast() {
        publish();
        if (total_ <= bound_ || shared_->reporting.exchange(true)) {
            return;
        }
        auto* report = new Report{total_, 0, 0, 0, {}};
        const auto now = std::chrono::steady_clock::now();
        for (auto& [path, unit] : units_) {
            if (now - unit.grewAt > kRecent) {
                unit.grown = 0;
            }
            if (unit.httpCache) {
                report->httpCache += unit.bytes;
            } else if (unit.origins) {
                const bool changed = unit.changedAt.time_since_epoch().count() != 0 &&
                                     now - unit.changedAt <= kLately;
                if (unit.bytes > 0 || unit.grown > 0 || changed) {
                    report->stores.push_back({path, unit.origins->top, unit.origins->origin,
                                              unit.bytes, unit.grown, changed});
                }
            } else {
                report->unnamedGrown += unit.grown;
                const Root* root = rootOf(path);
                if (root && root->kind == Kind::Temporary) {
                    report->temporary += unit.bytes;
                }
            }
            unit.grown = 0;
        }
        struct Delivery {
            std::shared_ptr<Shared> shared;
            std::unique_ptr<Report> report;
        };
        // An idle source of the main context, never g_main_context_invoke: that runs the
        // report on this thread whenever the main thread is between two turns of its loop.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* delivery = static_cast<Delivery*>(data);
                // Heard by the count's owner while it lives; the next may come once heard.
                if (delivery->shared->alive) {
                    delivery->shared->past(std::move(*delivery->report));
                }
                delivery->shared->reporting = false;
                return G_SOURCE_REMOVE;
            },
            new Delivery{shared_, std::unique_ptr<Report>(report)},
            [](gpointer data) { delete static_cast<Delivery*>(data); });
    }

    const std::vector<Root> roots_;
    const uint64_t bound_;
    const std::shared_ptr<Shared> shared_;
    // The folders a count may watch at most (tests).
    const std::optional<size_t> watchesAtMost_;
    int inotify_ = -1;
    int wake_ = -1;
    std::unordered_map<int, std::string> folders_;
    std::map<std::string, int> watched_;
    // The folders whose changes cannot be heard (the user's share of watches used up, by
    // other programs too): read again now and then, from readAgainAt_ on the clock.
    std::set<std::string> unwatched_;
    double readAgainAt_ = 0;
    std::map<std::string, File> files_;
    std::map<Inode, Body> bodies_;
    std::map<std::string, Unit> units_;
    uint64_t total_ = 0;
    std::thread thread_;
};

WebKitStorageCount::WebKitStorageCount(std::vector<Root> roots, uint64_t bound,
                                       std::function<void(Report)> past)
    : shared_(std::make_shared<Shared>()) {
    CHECK_ON_MAIN_THREAD();
    shared_->past = std::move(past);
    // A folder of the home reached through a link out of it is not the home's: it is not
    // counted. (The temporary folder is the one the program gave WebKit's processes.)
    std::erase_if(roots, [](const Root& root) {
        return root.kind != Kind::Temporary &&
               !HomeFolder(fs::path(root.path).parent_path().string()).isOpen();
    });
    counter_ = std::make_unique<Counter>(std::move(roots), bound, shared_);
}

WebKitStorageCount::~WebKitStorageCount() {
    CHECK_ON_MAIN_THREAD();
    shared_->alive = false;
    counter_.reset();
}

uint64_t WebKitStorageCount::total() const {
    return shared_->total.load();
}

bool WebKitStorageCount::started() const {
    return shared_->started.load();
}

void WebKitStorageCount::setChangeEventsForTesting(bool events) {
    changeEvents = events;
}

void WebKitStorageCount::setWatchesAtMostForTesting(size_t watches) {
    watchesAtMost = watches;
}
