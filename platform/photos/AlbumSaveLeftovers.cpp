#include "platform/photos/AlbumSaveLeftovers.h"

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLog.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The album folder opened with its lock taken (`operation`, flock's); not held when the
// folder cannot be opened or the lock not taken. Closing the folder lets the lock go.
class FolderLock {
public:
    FolderLock(const std::string& album, int operation)
        : fd_(::open(album.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        int result = -1;
        while (fd_ >= 0 && (result = ::flock(fd_, operation)) != 0 && errno == EINTR) {
        }
        if (fd_ >= 0 && result != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The temporary of a save of an album picture ("IMG_nnnn.png" or ".jpg", four digits or
// more).
bool isLeftoverName(std::string_view name) {
    const auto picture = NSData::atomicWriteTargetName(name);
    if (!picture || !picture->starts_with("IMG_")) {
        return false;
    }
    const std::string_view number = picture->substr(4); // "0002.png"
    if (!number.ends_with(".png") && !number.ends_with(".jpg")) {
        return false;
    }
    const std::string_view digits = number.substr(0, number.size() - 4);
    return digits.size() >= 4 && std::ranges::all_of(digits, isDigit);
}

} // namespace

void AlbumSaveLeftovers::whileSaving(const std::string& album, const std::function<void()>& write) {
    // A save that cannot have the lock goes on without it: what keeps it from the lock (no
    // folder, no locks on this file system) keeps the removal from it as well.
    const FolderLock lock(album, LOCK_SH);
    write();
}

void AlbumSaveLeftovers::removeUnlessSaving(const std::string& album) {
    namespace fs = std::filesystem;
    const FolderLock lock(album, LOCK_EX | LOCK_NB);
    if (!lock.held()) {
        return;
    }
    for (const auto& name : NSFileManager::defaultManager()
                                ->contentsOfDirectoryAtPathError(album, nullptr)
                                .value_or(std::vector<std::string>{})) {
        const auto path = fs::path(album) / name;
        std::error_code ec;
        if (isLeftoverName(name) && fs::symlink_status(path, ec).type() == fs::file_type::regular &&
            fs::remove(path, ec)) {
            NSLog("Removed %@, left by a save into the album that was cut off", path.string());
        }
    }
}
