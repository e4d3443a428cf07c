/*
 * Removes, from the folder of `path`, the leftovers that NSData names after that file: each must
 * be a regular file that nobody holds locked, and each removal is logged.
 */
#include "platform/foundation/AtomicWriteLeftovers.h"

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLog.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

void AtomicWriteLeftovers::removeFor(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    // A bare file name has no parent, so the current folder is searched.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string fileName = target.filename().string();
    // A folder that cannot be listed gives an empty list, so nothing is removed.
    for (const auto& name : NSFileManager::defaultManager()
                                ->contentsOfDirectoryAtPathError(folder.string(), nullptr)
                                .value_or(std::vector<std::string>{})) {
        if (NSData::atomicWriteTargetName(name) != fileName) {
            continue;
        }
        const std::string leftover = (folder / name).string();
        // Neither a link followed nor a pipe waited on; only a regular file no write locks.
        const int fd = ::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat status {};
        // The lock is tried without waiting: a write still holding the temporary makes it fail,
        // and the file stays.
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(leftover.c_str()) == 0) {
            NSLog("Removed %@, left by a write of %@ that was cut off", leftover, path);
        }
        ::close(fd);
    }
}
