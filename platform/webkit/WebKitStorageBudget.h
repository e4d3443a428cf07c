// The bound on what the web views' pages keep in a home: everything under the home's WebKit
// folders (data and caches, every origin together) stays within kTotalBytes, across
// launches. WebKit's own quotas count only some of it (an IndexedDB Blob record escapes
// them, and the total across origins is never enforced), so the folders themselves are
// measured.
//
// Before a home's data manager is made, what is not a regular file or a folder in those
// folders is removed (a pipe or a device in place of one of WebKit's own files would hang
// the launch or every page), and a home that holds more than the budget loses the data of
// the origins used longest ago, down to half of it. While views are watched, the folders
// are measured every kWatchIntervalMilliseconds of real time; past the budget, the HTTP
// cache goes first, and when what pages stored is past it alone, the pages of the origins
// whose storage grew since the last measurement (the most grown first, until the rest fits)
// are stopped and what each of those origins stored is removed, with a line for each. A view that
// shares its web process with others (the ad engine's own pages) is not stopped, since the others
// would go with it; its origin's data is still removed.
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
    static constexpr unsigned kWatchIntervalMilliseconds = 250;
    // A measurement walks no more entries than this; a home that holds more at start loses
    // all its web storage, and while pages run counts as past the budget.
    static constexpr size_t kMaximumEntries = 50'000;

    // For the home whose WebKit data lies in `data` and caches in `cache`, before its data
    // manager is made (nothing of WebKit's has those files open yet).
    static void prepareFolders(const std::string& data, const std::string& cache);
    // Measures those folders while views are watched, acting through `manager` (the
    // home's; a later call, for another home, takes its place).
    static void watchFolders(WebKitWebsiteDataManager* manager, const std::string& data,
                             const std::string& cache);
    // Watches `view`'s page until unwatch(id): `stop` ends it (empty for a view that must not
    // be stopped). `stop` may let go of the view and unwatch it.
    static unsigned watch(WebKitWebView* view, std::function<void()> stop);
    static void unwatch(unsigned id);

    // Turns off in a view's settings what stores outside every bound: service workers.
    static void limitSettings(WebKitSettings* settings);

    // The budget of the homes prepared and watched from now on; kTotalBytes again at reset.
    static void setTotalBytesForTesting(uint64_t bytes);
    static void resetForTesting();
};
