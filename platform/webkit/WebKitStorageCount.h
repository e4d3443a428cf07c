// What a home's web folders hold, counted on a thread of its own from the folders' change
// events (inotify): a running total, the HTTP cache's share and each store's share with the
// origin it belongs to, so that a write past a bound is seen as it happens and no walk of
// the folders ever runs on the main thread. The folders are read once when the count
// starts (on its thread), and again whole only when the kernel lost events. A folder whose
// change events cannot be had (the user's share of watches used up, other programs take from
// it too) is read again four times a second instead (by the run loop's clock, which tests
// move), still on the count's thread and never for more than a twentieth of its time, while
// the others are still heard by their events.
//
// A store is what WebKit keeps for one origin: its IndexedDB folder and local storage
// (named after the origin, "http_127.0.0.1_8080"), or a folder named by a salted hash (the
// newer storage, the Cache API's), told by the `origin` file WebKit keeps in it, which
// names the page's origin (the top one) and the origin that stored (a frame's). What has
// no origin (the HTTP cache, WebKit's temporary files, its own state) is counted in the
// total only. Links are never followed: a folder reached through one is not counted, and a
// root that lies behind a link out of the home is not counted at all. A folder that
// vanishes while it is read is counted as what its removal events leave: each file is
// counted by its own path, added or taken away, never half of a walk. A file of several
// names (moved, or linked, from WebKit's temporary folder into a store) is counted once, with
// the store of its newest name.
//
// Past the bound, the main thread hears a report (one at a time: the next comes with the
// first change after it was heard) with the stores' growth since the last one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct stat;

class WebKitStorageCount {
public:
    // An origin as WebKit names it; port 0 for the scheme's own.
    struct Origin {
        std::string scheme;
        std::string host;
        unsigned port = 0;
        bool operator==(const Origin&) const = default;
        // "http://127.0.0.1:8080"
        std::string url() const;
        // An origin named as WebKit names its folders ("http_127.0.0.1_8080"); none for
        // another name.
        static std::optional<Origin> fromFolderName(const std::string& name);
    };
    // The page's origin and the storing one's.
    struct Origins {
        Origin top;
        Origin origin;
    };
    // Those an `origin` file names; none when they cannot be read.
    static std::optional<Origins> originsOf(const std::string& originFile);
    enum class Kind { Data, Caches, Temporary };
    struct Root {
        std::string path;
        Kind kind;
    };
    struct Store {
        // The store's folder (or its local storage's path, without the suffixes).
        std::string path;
        Origin top;
        Origin origin;
        uint64_t bytes = 0;
        // What it grew by since the last report while the total was past the bound (writes,
        // and files moved or linked into it, only those of the last second: nothing for what
        // was there when the count started, nor for what an origin stored while the total
        // was within the bound).
        uint64_t grown = 0;
        // Whether it changed in any way in the last few seconds (made with its page, say).
        bool changedLately = false;
    };
    // Where a file of `root` lies: the store it belongs to (its folder, or the path of its
    // local storage without the suffixes) with the origin its name gives, or the entry at
    // the top of the root it lies under. WebKit keeps an origin's IndexedDB in
    // databases/indexeddb/v1/ORIGIN and its local storage in localstorage/ORIGIN.localstorage
    // (with the database's -wal and -shm beside it), both by name; newer storage in
    // storage/HASH/HASH (the page's origin's, then the storing one's) and the cache storage
    // in CacheStorage/HASH, each named by a salted hash. The temporary folder is one unit.
    struct Place {
        std::string unit;
        std::optional<Origin> named;
        bool httpCache = false;
    };
    static Place placeOf(const Root& root, const std::string& path);
    // The bytes a file takes: its blocks, or its length when that is more.
    static uint64_t bytesOf(const struct stat& file);

    struct Report {
        uint64_t total = 0;
        uint64_t httpCache = 0;
        // What grew past the bound where no origin can be told (WebKit's temporary files: a
        // page's Blobs, whatever frame made them).
        uint64_t unnamedGrown = 0;
        // What WebKit's temporary folder holds.
        uint64_t temporary = 0;
        std::vector<Store> stores;
    };

    // Counts `roots` from now on; `past` hears a report on the main thread whenever the
    // total is past `bound` after a change. Main thread.
    WebKitStorageCount(std::vector<Root> roots, uint64_t bound, std::function<void(Report)> past);
    // Stops the thread (and waits for it); no report is heard after.
    ~WebKitStorageCount();
    WebKitStorageCount(const WebKitStorageCount&) = delete;
    WebKitStorageCount& operator=(const WebKitStorageCount&) = delete;

    // The count as of the last change the thread took in (any thread).
    uint64_t total() const;
    // Whether the thread has read the folders once (any thread).
    bool started() const;

    // Whether counts made from now on ask for change events (tests: false counts as where
    // none can be had); true again at reset.
    static void setChangeEventsForTesting(bool events);
    // Whether counts made from now on may watch no more than `watches` folders, as where the
    // user's share of watches runs out (other programs take from it too); no limit at reset.
    static void setWatchesAtMostForTesting(size_t watches);

private:
    struct Shared;
    class Counter;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<Counter> counter_;
};
