// The web context our web views share: one per home, whose website data manager keeps what
// pages store (local storage, databases, the HTTP cache, the HSTS store, service workers)
// in the home's Library and Library/Caches, so nothing of a page's lies outside the home
// and no home reads another's. WebKit's default context would keep it in the user's own
// folders, shared by every home. What pages store is bounded: one origin may keep
// kOriginStorageBytes (less on a small volume), and a page that asks for more gets a quota
// error. All origins together are given kTotalStorageBytes, past which WebKit is to delete
// the data of the origins used longest ago; 2.50 was not seen doing it, nor counting an
// IndexedDB Blob record, so WebKitStorageBudget holds the whole to a budget of ours. The
// HTTP cache is kept to WebKit's moderate size (20 to 75 MiB, by the volume's free space)
// rather than a browser's (up to 1 GiB). And what pages hold in memory is bounded: a web
// process or the network process (which keeps the pages' Blobs) past kProcessMemoryLimitMB
// is ended by WebKitMemoryBudget, which also holds them together to a total. A web process's
// pages fail (the engine tells of it) while the program and the views of other processes go
// on; with the network process every view's page fails, and WebKit starts another network
// process for the next loads. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

class WebKitHomeContext {
public:
    // Under the home's Library (data) and Library/Caches (caches).
    static constexpr const char* kFolderName = "WebKit";

    // The context of the home now (NSHomeDirectory()), made with the sub-resource routing
    // at its first use; a later home gets a context of its own, while views made for the
    // former keep theirs. Not owned by the caller.
    static WebKitWebContext* current();
    // Begins the look at the home's web folders that its context's making needs, off the
    // main thread (as the program starts, once the home is known).
    static void prepareAhead();

    // What one web process, or the network process, may hold (its private memory, the
    // script heap and the Blobs included), in MiB. A process of an ad page, of the engine's
    // own pages or of a landing page holds a few tens of MiB; one whose page piles up arrays
    // or Blobs without end is stopped here instead of at the machine's memory. WebKit
    // measures every kMemoryCheckSeconds (a measure it refreshes once a second, however
    // often it looks), so a process may pass the limit by what its page allocates in that
    // time: WebKitMemoryBudget reads the processes often enough that none is seen at half
    // again the limit, and WebKit's own check stays as a second bound.
    static constexpr unsigned kProcessMemoryLimitMB = 512;
    static constexpr double kMemoryCheckSeconds = 1;
    // The limit given to the contexts of homes entered from now on, to the network
    // processes started from then on, and to the memory budget at once (tests: a small
    // one, met quickly).
    static void setProcessMemoryLimitMB(unsigned megabytes);

    // What the pages of one origin, and of all origins together, may keep on a volume of
    // at least 1 GiB. On a smaller volume all together get an eighth of it, one origin a
    // quarter of that.
    static constexpr uint64_t kOriginStorageBytes = uint64_t{32} << 20;
    static constexpr uint64_t kTotalStorageBytes = 4 * kOriginStorageBytes;

    // The data manager's "origin-storage-ratio" and "total-storage-ratio": shares of the
    // size of the volume that holds the home's data folder (doubles in [0, 1]).
    struct StorageRatios {
        double origin = 0;
        double total = 0;
    };
    // The ratios that hold the pages to the allowances above on a volume of `volumeBytes`,
    // worked out once as the home's context is made; both 0 (the pages may keep nothing)
    // when the volume's size could not be read.
    static StorageRatios storageRatiosForVolume(std::optional<uint64_t> volumeBytes);
};
