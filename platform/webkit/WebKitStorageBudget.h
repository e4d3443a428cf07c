// The bound on what the web views' pages keep in a home: everything under the home's WebKit
// folders (data and caches, every origin together) and in WebKit's temporary folder stays
// within kTotalBytes, across launches. WebKit's own quotas count only some of it (an
// IndexedDB Blob record escapes them, a Blob a page makes goes to the temporary folder, and
// the total across origins is never enforced), so the folders themselves are counted.
//
// WebKit's processes keep their temporary files in a folder the program gives them
// (useTemporaryFolder, inside the home), one of each launch's own, cleared as the program
// starts and removed as it ends.
//
// Before a home's data manager is made (ahead of it, off the main thread, in the program),
// what is not a regular file or a folder in its WebKit folders is removed (a pipe or a device in
// place of one of WebKit's own files would hang the launch or every page), and a home that holds
// more than the budget loses the data of the origins used longest ago, down to half of it. From
// then on the folders are counted on a thread of their own from their change events
// (WebKitStorageCount), never walked on the main thread: a write past the budget is heard as it
// happens. Past it, the HTTP cache goes first; when what pages stored is past it alone, the
// pages of the origin that stored the most past it in the last second are stopped, and the next
// ones while what the other origins keep is still past it, whatever web process they share;
// what those origins stored is removed, with a line for each giving the figure counted. Only a
// page known to have stored is stopped: each page's web process tells its view as a frame of
// it writes to storage (noteStorageUse), so another page of the same origin (another ad of the
// same server) that stored nothing, or only read, goes on; a page stopped stays its origin's
// known writer until its view loads again (what its last writes add after the stop ends no
// other page of the origin). Where no page of the origin told of
// a write since its load (a web process without our extension, a write it does not see), the
// origin's pages all go, told that a page of their origin stored. Growth with
// no origin (the Blobs that frames of another origin leave in the temporary folder) stops the pages
// whose frames go on storing, or else the one that stored last, and what was written there
// since their loads is removed, with what pages no longer shown left there (WebKit keeps a
// frame's Blobs past its page). Every removal runs off the main thread, one after another.
//
// Service workers keep their scripts where no quota counts them and nothing of ours needs
// them: pages get none. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebsiteDataManager WebKitWebsiteDataManager;

class WebKitStorageBudget {
public:
    static constexpr uint64_t kTotalBytes = 50'000'000;
    // The start's look walks no more entries than this; a home that holds more at start
    // loses all its web storage.
    static constexpr size_t kMaximumEntries = 50'000;

    // Gives WebKit's processes a folder of this launch's own in `folder` for their
    // temporary files (TMPDIR, which they inherit), removed at the program's end; what
    // launches that no longer run left in `folder` goes now. In the home, the folder is made
    // of the home's own folders: a link on the way (in place of tmp, say) is replaced by a
    // folder, never followed. Before any thread or web process starts.
    static void useTemporaryFolder(const std::string& folder);
    // This launch's folder; empty when none was given.
    static const std::string& temporaryFolder();

    // For the home whose WebKit data lies in `data` and caches in `cache`, before its data
    // manager is made (nothing of WebKit's has those files open yet).
    static void prepareFolders(const std::string& data, const std::string& cache);
    // Begins that work on a thread of its own, so that the home's first web view does not
    // wait for a look at all the home holds (the program calls it as it starts, the first
    // prepareFolders for the same folders then only waits for it to end, most often long
    // done).
    static void prepareFoldersAhead(const std::string& data, const std::string& cache);
    // Counts those folders and the temporary folder from now on, acting through `manager`
    // (the home's; a later call, for another home, takes its place).
    static void watchFolders(WebKitWebsiteDataManager* manager, const std::string& data,
                             const std::string& cache);
    // Watches `view`'s page until unwatch(id): `stop` ends it (a page of a shared web process
    // too, without ending the process), `stored` when the page is known to have stored (else
    // a page of its origin did, which one not known). `stop` may let go of the view and
    // unwatch it.
    static unsigned watch(WebKitWebView* view, std::function<void(bool stored)> stop);
    static void unwatch(unsigned id);
    // The watched page's load committed: what its frames write is told afresh, and the page
    // is of the origin it shows now (a page stopped stays of its own until then).
    static void notePageCommitted(unsigned id);
    // A frame of the watched page wrote to storage (`unseen`: it made what may store
    // out of the page's sight, a worker): the page may be stopped for what its origin, or
    // the temporary folder, grows by.
    static void noteStorageUse(unsigned id, bool unseen);

    // Turns off in a view's settings what stores outside every bound: service workers.
    static void limitSettings(WebKitSettings* settings);

    // The budget of the homes prepared and watched from now on; kTotalBytes again at reset.
    static void setTotalBytesForTesting(uint64_t bytes);
    // What the count holds now, and whether it read the folders once.
    static uint64_t countedBytesForTesting();
    static bool countStartedForTesting();
    static void resetForTesting();
};
