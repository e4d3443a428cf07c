#include "platform/webkit/WebKitHomeContext.h"

#include "platform/foundation/NSPathUtilities.h"
#include "platform/webkit/WebKitMemoryBudget.h"
#include "platform/webkit/WebKitStorageBudget.h"
#include "platform/webkit/WebKitSubresourceRouter.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/statvfs.h>

namespace {

// WebKit multiplies a storage ratio by the size of the volume that holds its data, rounded
// up to whole GiB.
constexpr uint64_t kVolumeSizeUnit = uint64_t{1} << 30;

unsigned processMemoryLimitMB = WebKitHomeContext::kProcessMemoryLimitMB;

// A process ended at the limit itself: WebKit's default ends none (it only asks a process
// to let go of caches, from a third of its limit on). Freed by the caller.
WebKitMemoryPressureSettings* boundedMemory() {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, processMemoryLimitMB);
    webkit_memory_pressure_settings_set_kill_threshold(settings, 1);
    webkit_memory_pressure_settings_set_poll_interval(settings,
                                                      WebKitHomeContext::kMemoryCheckSeconds);
    return settings;
}

std::string homeFolder(NSSearchPathDirectory directory) {
    return stringByAppendingPathComponent(
        NSSearchPathForDirectoriesInDomains(directory, NSUserDomainMask, true).front(),
        WebKitHomeContext::kFolderName);
}

// The size of the volume that holds `folder`, or will once it is made (that of its nearest
// folder that exists); none if it cannot be told.
std::optional<uint64_t> volumeSize(const std::string& folder) {
    for (std::filesystem::path path = folder; !path.empty(); path = path.parent_path()) {
        struct statvfs volume {};
        if (statvfs(path.c_str(), &volume) == 0) {
            return uint64_t{volume.f_blocks} * volume.f_frsize;
        }
        if (errno != ENOENT || path == path.parent_path()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

WebKitHomeContext::StorageRatios
WebKitHomeContext::storageRatiosForVolume(std::optional<uint64_t> volumeBytes) {
    if (!volumeBytes) {
        return {};
    }
    const uint64_t total = std::min(kTotalStorageBytes, *volumeBytes / 8);
    const uint64_t origin = total / (kTotalStorageBytes / kOriginStorageBytes);
    // The volume as WebKit measures it, counted in units so that no size overflows; never
    // below one unit, so that neither ratio exceeds 1/8.
    const uint64_t units = std::max<uint64_t>(1, *volumeBytes / kVolumeSizeUnit +
                                                     (*volumeBytes % kVolumeSizeUnit != 0));
    const double measured = static_cast<double>(units) * static_cast<double>(kVolumeSizeUnit);
    return {static_cast<double>(origin) / measured, static_cast<double>(total) / measured};
}

void WebKitHomeContext::setProcessMemoryLimitMB(unsigned megabytes) {
    processMemoryLimitMB = megabytes;
    WebKitMemoryBudget::setProcessLimitMB(megabytes);
}

void WebKitHomeContext::prepareAhead() {
    WebKitStorageBudget::prepareFoldersAhead(homeFolder(NSLibraryDirectory),
                                             homeFolder(NSCachesDirectory));
}

WebKitWebContext* WebKitHomeContext::current() {
    // A process lives in one home, but tests move from home to home: the context of a home
    // left behind stays with the views made in it (each holds a reference) and goes with
    // the last of them.
    static std::string home;
    static WebKitWebContext* context = nullptr;
    if (context && home == NSHomeDirectory()) {
        return context;
    }
    if (context) {
        g_object_unref(context);
    }
    home = NSHomeDirectory();
    const std::string data = homeFolder(NSLibraryDirectory);
    const std::string caches = homeFolder(NSCachesDirectory);
    WebKitStorageBudget::prepareFolders(data, caches);
    const StorageRatios ratios = storageRatiosForVolume(volumeSize(data));
    // The network process, which all contexts share, takes the settings given last when it
    // starts (WebKit starts another when one ends).
    WebKitMemoryPressureSettings* memory = boundedMemory();
    webkit_website_data_manager_set_memory_pressure_settings(memory);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", caches.c_str(),
        "origin-storage-ratio", ratios.origin, "total-storage-ratio", ratios.total, nullptr);
    context =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                        "memory-pressure-settings", memory, nullptr));
    webkit_memory_pressure_settings_free(memory);
    WebKitStorageBudget::watchFolders(manager, data, caches);
    g_object_unref(manager);
    // An ad page's answers may not pile up in the home. Keeping no cache at all would cost
    // the in-app browser its pages kept for Back.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    WebKitSubresourceRouter::installOn(context);
    return context;
}
