/*
 * Keeps one process-wide home folder, created with its usual subfolders on first use or whenever
 * it is set. Search paths and the temporary folder are built from it by joining path components. A
 * mutex guards the stored path. A read that finds the path empty first sets the default, a folder
 * named "home" under the current directory.
 */
#include "platform/foundation/NSPathUtilities.h"

#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSLog.h"

#include <filesystem>
#include <mutex>

namespace {

// Function-local statics are made on first use, whatever order other files' statics are
// initialised in.
std::mutex& homeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& homePath() {
    static std::string path;
    return path;
}

// Sets the home; the caller holds the mutex.
void setHome(const std::string& path) {
    std::error_code error;
    // Made absolute and normalised, e.g. "a/../b" under /w becomes /w/b. When absolute() fails,
    // the path is kept as given.
    std::filesystem::path home = std::filesystem::absolute(path, error).lexically_normal();
    if (error) {
        home = path;
    }
    std::string text = home.string();
    // A trailing slash is removed, except from the root "/" itself.
    if (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    homePath() = text;
    // The empty entry creates the home folder itself. Failures are only logged; the home is stored
    // anyway.
    for (const char* folder :
         {"", "Library", "Library/Preferences", "Library/Caches", "Documents", "tmp"}) {
        std::filesystem::create_directories(home / folder, error);
        if (error) {
            NSLog("Cannot create %@: %@", (home / folder).string(), error.message());
        }
    }
}

} // namespace

std::string NSHomeDirectory() {
    std::lock_guard lock(homeMutex());
    if (homePath().empty()) {
        // Resolved against the current directory as it is at this first call.
        setHome("home");
    }
    return homePath();
}

void NSSetHomeDirectory(const std::string& path) {
    std::lock_guard lock(homeMutex());
    setHome(path);
}

void NSHomeDirectoryResetForTesting() {
    std::lock_guard lock(homeMutex());
    homePath().clear();
}

namespace {
const ProcessResets::Registration kNSPathUtilitiesReset(ProcessResets::Stage::Foundation,
                                                        &NSHomeDirectoryResetForTesting);
} // namespace

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domains,
                                                             bool expandTilde) {
    // Only the user domain yields a path; any other mask gives an empty list.
    if (!(domains & NSUserDomainMask)) {
        return {};
    }
    // Any directory other than documents and caches maps to Library.
    const char* relative = directory == NSDocumentDirectory ? "Documents"
                           : directory == NSCachesDirectory ? "Library/Caches"
                                                            : "Library";
    // Without tilde expansion the result starts with "~", e.g. "~/Documents".
    return {stringByAppendingPathComponent(expandTilde ? NSHomeDirectory() : "~", relative)};
}

std::string NSTemporaryDirectory() {
    // The trailing slash is added after joining, which would otherwise strip it.
    return stringByAppendingPathComponent(NSHomeDirectory(), "tmp") + "/";
}

std::string stringByAppendingPathComponent(const std::string& base, const std::string& component) {
    // Joined with a slash only when both parts are non-empty, then runs of slashes collapse to
    // one. ("a/", "/b/") gives "a///b/", then "a/b/", then "a/b" once the trailing slash goes.
    std::string joined =
        base.empty() || component.empty() ? base + component : base + "/" + component;
    std::string out;
    for (char c : joined) {
        if (c == '/' && !out.empty() && out.back() == '/') {
            continue;
        }
        out += c;
    }
    // A lone "/" keeps its slash.
    if (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    return out;
}
