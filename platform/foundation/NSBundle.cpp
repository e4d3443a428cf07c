/*
 * Keeps one main bundle per process, at an explicitly set path, else at a default the program set,
 * else in the running program's folder, and builds a new instance whenever that path changes. Set
 * paths are stored absolute and normalised, so comparing them as text finds the same bundle.
 * Resources are looked for at the bundle's root and then in its localisation folders: the user's
 * preferred one, then "en" and "Base". String tables and Info.plist are read on first use and
 * cached in the instance under its mutex.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPropertyListSerialization.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::mutex& mainMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& mainPath() {
    static std::string path;
    return path;
}

std::string& defaultPath() {
    static std::string path;
    return path;
}

std::shared_ptr<NSBundle>& mainInstance() {
    static std::shared_ptr<NSBundle> bundle;
    return bundle;
}

// The folder of the running executable, read once from /proc/self/exe; when that link cannot be
// read, the current folder at the first call.
const std::string& programFolder() {
    static const std::string folder = [] {
        std::error_code error;
        fs::path program = fs::read_symlink("/proc/self/exe", error);
        return (error ? fs::current_path(error) : program.parent_path()).string();
    }();
    return folder;
}

// Absolute, lexically normal and without a trailing slash: "./App.app/" run from "/srv" becomes
// "/srv/App.app", while "/" stays "/". When no absolute path can be formed, the given one is only
// normalised.
std::string normalised(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    std::string text = (error ? fs::path(path) : absolute).lexically_normal().string();
    if (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// An error, such as a folder that may not be searched, counts as missing instead of throwing.
bool pathExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

} // namespace

std::shared_ptr<NSBundle> NSBundle::mainBundle() {
    std::lock_guard lock(mainMutex());
    const std::string& path = !mainPath().empty()      ? mainPath()
                              : !defaultPath().empty() ? defaultPath()
                                                       : programFolder();
    // One instance per path, so its caches live as long as the path stays.
    if (!mainInstance() || mainInstance()->bundlePath() != path) {
        // The new instance starts with empty caches; whoever still holds the old one keeps it and
        // its caches.
        mainInstance() = make<NSBundle>(path);
    }
    return mainInstance();
}

void NSBundle::setMainBundlePath(const std::string& path) {
    std::lock_guard lock(mainMutex());
    mainPath() = normalised(path);
}

void NSBundle::setDefaultMainBundlePath(const std::string& path) {
    std::lock_guard lock(mainMutex());
    defaultPath() = normalised(path);
}

// The default path set by the program is kept; only the explicit path and the instance are
// dropped, so the next mainBundle call builds afresh.
void NSBundle::resetForTesting() {
    std::lock_guard lock(mainMutex());
    mainPath().clear();
    mainInstance().reset();
}

namespace {
const ProcessResets::Registration kNSBundleReset(ProcessResets::Stage::Foundation,
                                                 &NSBundle::resetForTesting);
} // namespace

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path) {
    std::error_code error;
    if (path.empty() || !fs::is_directory(path, error)) {
        return nullptr;
    }
    // Each call makes a new instance with its own caches; only the main bundle is shared.
    return make<NSBundle>(normalised(path));
}

std::string NSBundle::pathForResourceOfType(const std::string& name,
                                            const std::string& type) const {
    return pathForResourceOfTypeInDirectory(name, type, "");
}

std::string NSBundle::pathForResourceOfTypeInDirectory(const std::string& name,
                                                       const std::string& type,
                                                       const std::string& subdirectory) const {
    if (name.empty()) {
        return "";
    }
    std::string file = name;
    if (!type.empty()) {
        // The type may come with or without its dot: "png" and ".png" both give "icon.png".
        file += type[0] == '.' ? type : "." + type;
    }
    // The root (or its subdirectory) is tried before any localisation, so a resource there shadows
    // localised copies.
    fs::path candidate = fs::path(path_) / subdirectory / file;
    if (pathExists(candidate)) {
        return candidate.lexically_normal().string();
    }
    for (const auto& localization : localizationSearchOrder()) {
        candidate = fs::path(path_) / (localization + ".lproj") / subdirectory / file;
        if (pathExists(candidate)) {
            return candidate.lexically_normal().string();
        }
    }
    return "";
}

std::string NSBundle::localizedStringForKeyValueTable(const std::string& key,
                                                      const std::string& value,
                                                      const std::string& table) const {
    const std::string name = table.empty() ? "Localizable" : table;
    std::unique_lock lock(mutex_);
    auto cached = tables_.find(name);
    if (cached == tables_.end()) {
        // The lock is dropped while the file is read, so other lookups are not held up; two
        // threads missing the same table may both load it, and emplace keeps whichever copy
        // arrived first.
        lock.unlock();
        PlistValue::Dictionary loaded = loadTable(name);
        lock.lock();
        cached = tables_.emplace(name, std::move(loaded)).first;
    }
    auto found = cached->second.find(key);
    // A missing key, or one whose entry is not a string, falls back to `value`, or to the key
    // itself when `value` is empty: key "OK" with no entry and no value gives "OK".
    if (found != cached->second.end() && found->second.string()) {
        return *found->second.string();
    }
    return value.empty() ? key : value;
}

PlistValue::Dictionary NSBundle::loadTable(const std::string& table) const {
    // The localised folders first; then the bundle's root, where a bundle opened at one
    // localisation folder ("de.lproj") finds its tables.
    std::vector<fs::path> candidates;
    for (const auto& localization : localizationSearchOrder()) {
        candidates.push_back(fs::path(path_) / (localization + ".lproj") / (table + ".strings"));
    }
    candidates.push_back(fs::path(path_) / (table + ".strings"));
    for (const auto& file : candidates) {
        if (!pathExists(file)) {
            continue;
        }
        std::shared_ptr<NSError> error;
        auto contents =
            NSPropertyListSerialization::propertyListWithContentsOfFile(file.string(), &error);
        if (!contents) {
            NSLog("Cannot read the string table %@: %@", file.string(), error);
            // The first existing file decides: when it cannot be read or is not a dictionary, the
            // table is empty and later candidates are not tried. The caller caches that empty
            // table, so the message is logged once per instance.
            return {};
        }
        if (!contents->dictionary()) {
            NSLog("The string table %@ is not a dictionary", file.string());
            return {};
        }
        return *contents->dictionary();
    }
    return {};
}

std::vector<std::string> NSBundle::localizations() const {
    std::vector<std::string> names;
    std::error_code error;
    // An error ends the listing quietly, so an unreadable bundle has no localisations.
    for (fs::directory_iterator entry(path_, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path& path = entry->path();
        if (path.extension() == ".lproj" && entry->is_directory(error)) {
            // The stem drops ".lproj": "de.lproj" gives "de".
            names.push_back(path.stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> NSBundle::preferredLocalizations() const {
    const auto available = localizations();
    auto has = [&](const std::string& name) {
        return std::find(available.begin(), available.end(), name) != available.end();
    };
    for (std::string language : NSLocale::preferredLanguages()) {
        // "zh-Hans-CN", then "zh-Hans", then "zh".
        for (;;) {
            if (has(language)) {
                return {language};
            }
            size_t dash = language.rfind('-');
            if (dash == std::string::npos) {
                break;
            }
            language.resize(dash);
        }
    }
    if (has("en")) {
        return {"en"};
    }
    if (!available.empty()) {
        // With neither a preferred language nor "en", the alphabetically first: a bundle with only
        // "de" and "fr" uses "de".
        return {available.front()};
    }
    return {};
}

std::vector<std::string> NSBundle::localizationSearchOrder() const {
    // At most one preferred localisation, then "en" and "Base" when not already in: preferred "de"
    // gives de, en, Base; preferred "en" gives en, Base.
    std::vector<std::string> order = preferredLocalizations();
    for (const char* fallback : {"en", "Base"}) {
        if (std::find(order.begin(), order.end(), fallback) == order.end()) {
            order.push_back(fallback);
        }
    }
    return order;
}

PlistValue::Dictionary NSBundle::infoDictionary() const {
    std::lock_guard lock(mutex_);
    // Read under the lock, only once: a missing or non-dictionary file is cached as empty, so
    // later calls neither read nor log again.
    if (!info_) {
        const std::string file = (fs::path(path_) / "Info.plist").string();
        std::shared_ptr<NSError> error;
        auto contents = NSPropertyListSerialization::propertyListWithContentsOfFile(file, &error);
        if (contents && contents->dictionary()) {
            info_ = *contents->dictionary();
        } else {
            NSLog("No usable Info.plist in %@: %@", path_,
                  contents ? std::string("not a dictionary") : error->localizedDescription());
            info_.emplace();
        }
    }
    return *info_;
}

PlistValue NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    // A copy of the dictionary, taken under the lock, is searched.
    auto info = infoDictionary();
    auto found = info.find(key);
    return found == info.end() ? PlistValue() : found->second;
}

std::string NSBundle::bundleIdentifier() const {
    auto identifier = objectForInfoDictionaryKey("CFBundleIdentifier");
    // An identifier that is not a string counts as none.
    return identifier.string() ? *identifier.string() : "";
}

std::string NSBundle::bundleName() const {
    auto name = objectForInfoDictionaryKey("CFBundleName");
    if (name.string() && !name.string()->empty()) {
        return *name.string();
    }
    // "/apps/App.app" gives "App"; a stored path carries no trailing slash, which would leave the
    // stem empty.
    return fs::path(path_).stem().string();
}

std::string NSLocalizedString(const std::string& key, const std::string& comment) {
    // The comment is not used, and the empty value makes a missing key come back as itself.
    return NSBundle::mainBundle()->localizedStringForKeyValueTable(key, "", "");
}
