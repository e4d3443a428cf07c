/*
 * Reaches a folder of the home by opening each part of its path relative to the one before with
 * O_NOFOLLOW, so no link on the way is followed, and keeps the last descriptor. openFromHome does
 * that walk for the constructor and, making missing folders, for makeFolders. Listing and removal
 * then work by name relative to that descriptor and refuse names with a slash, so they act only
 * directly in the folder.
 */
#include "platform/foundation/HomeFolder.h"

#include "platform/foundation/NSPathUtilities.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries unlinking as a file first; only the errors unlink gives for a folder (EISDIR, EPERM) lead
// to opening it without following a link and emptying it depth first. An entry already gone counts
// as removed.
bool removeTreeAt(int folder, const char* name) {
    if (::unlinkat(folder, name, 0) == 0 || errno == ENOENT) {
        return true;
    }
    if (errno != EISDIR && errno != EPERM) {
        return false;
    }
    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // fdopendir takes over `inner`, so it is closed by hand only when that failed.
    DIR* listing = inner < 0 ? nullptr : ::fdopendir(inner);
    if (!listing) {
        if (inner >= 0) {
            ::close(inner);
        }
        return false;
    }
    bool removed = true;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view child = entry->d_name;
        if (child != "." && child != "..") {
            // Every child is tried even after one stays; the result only remembers that one did.
            removed = removeTreeAt(::dirfd(listing), entry->d_name) && removed;
        }
    }
    ::closedir(listing);
    return ::unlinkat(folder, name, AT_REMOVEDIR) == 0 && removed;
}

// Makes `name` in `folder` a folder: made when missing, a link in its place removed first
// (never what it leads to); anything else is left as it is.
bool makeFolderAt(int folder, const char* name) {
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISLNK(status.st_mode) || ::unlinkat(folder, name, 0) != 0) {
            return false;
        }
    } else if (errno != ENOENT) {
        return false;
    }
    // EEXIST counts as made, as when the folder appeared in the meantime.
    return ::mkdirat(folder, name, 0777) == 0 || errno == EEXIST;
}

} // namespace

HomeFolder::HomeFolder(const std::string& path) : fd_(openFromHome(path, false)) {}

bool HomeFolder::makeFolders(const std::string& path) {
    const int fd = openFromHome(path, true);
    if (fd >= 0) {
        ::close(fd);
    }
    return fd >= 0;
}

int HomeFolder::openFromHome(const std::string& path, bool make) {
    const std::string home = NSHomeDirectory();
    std::filesystem::path relative(path);
    if (relative.is_absolute()) {
        relative = relative.lexically_relative(home);
        // An absolute path must lie under the home: "<home>/Library" becomes "Library" and the
        // home itself "."; one outside it ("..") or one that cannot be made relative (empty) gives
        // -1.
        if (relative.empty() || *relative.begin() == "..") {
            return -1;
        }
    }
    // The home is opened following links; only below it are they refused.
    int fd = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const auto& part : relative) {
        if (fd < 0) {
            return -1;
        }
        if (part.empty() || part == ".") {
            continue;
        }
        // ".." would climb out of the home; a link is refused by O_NOFOLLOW.
        const auto openPart = [&] {
            return part == ".." ? -1
                                : ::openat(fd, part.c_str(),
                                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        };
        int next = openPart();
        if (next < 0 && make && part != ".." && makeFolderAt(fd, part.c_str())) {
            next = openPart();
        }
        ::close(fd);
        fd = next;
    }
    return fd;
}

HomeFolder::~HomeFolder() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

template <class Each> void HomeFolder::forEachEntry(const Each& each) const {
    // Listed through a duplicate, since closedir closes its descriptor and fd_ must stay open;
    // rewinddir is needed because the duplicate shares fd_'s read position, which an earlier
    // listing may have moved.
    const int listing = fd_ < 0 ? -1 : ::dup(fd_);
    DIR* folder = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!folder) {
        if (listing >= 0) {
            ::close(listing);
        }
        return;
    }
    ::rewinddir(folder);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            each(entry->d_name);
        }
    }
    ::closedir(folder);
}

std::vector<HomeFolder::File> HomeFolder::regularFiles() const {
    std::vector<File> files;
    forEachEntry([&](const char* name) {
        struct stat status {};
        if (::fstatat(fd_, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
            files.push_back({name, static_cast<uintmax_t>(status.st_size), status.st_mtim});
        }
    });
    return files;
}

std::vector<std::string> HomeFolder::entryNames() const {
    std::vector<std::string> names;
    forEachEntry([&](const char* name) { names.emplace_back(name); });
    return names;
}

bool HomeFolder::removeTree(const std::string& name) const {
    return fd_ >= 0 && !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && removeTreeAt(fd_, name.c_str());
}

bool HomeFolder::removeRegularFileAt(const std::string& path) {
    const std::filesystem::path file(path);
    // A bare name has an empty parent, which opens the home itself.
    return HomeFolder(file.parent_path().string()).removeRegularFile(file.filename().string());
}

bool HomeFolder::removeRegularFile(const std::string& name) const {
    struct stat status {};
    // The stat comes first because unlinkat would also remove a link or special file of that name.
    return fd_ >= 0 && name.find('/') == std::string::npos &&
           ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(status.st_mode) && ::unlinkat(fd_, name.c_str(), 0) == 0;
}
