#include "platform/foundation/NSData.h"

#include "platform/base/FileWriteScope.h"
#include "platform/base/ProcessResets.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write's temporary is hidden beside its target: this, the target's name, and then
// mkstemp's template, whose X's it replaces with letters and digits. The mark before them
// tells our temporaries from a user's hidden files (".IMG_0001.jpg.backup").
constexpr std::string_view kTemporaryPrefix = ".";
constexpr std::string_view kTemporarySuffix = ".mixphotos-XXXXXX";

// What one read asks for at most, so that a read asked to stop ends soon.
constexpr size_t kReadChunk = size_t{1} << 20;

bool isLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool writeAll(int fd, const std::vector<uint8_t>& data) {
    size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::optional<ByteBuffer> NSData::dataWithContentsOfFile(const std::string& path,
                                                         size_t maximumLength,
                                                         const std::stop_token& stop) {
    // Opened without waiting and taken only when it is a regular file: a named pipe (or a
    // link to one, or to a device) left where a file belongs would hold its reader, and
    // any lock it holds, until someone writes to it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // One buffer of the size the file reports (within the limit), read into directly and not
    // zeroed first; reading goes on to the end or the limit all the same, since some files
    // report no size or grow meanwhile. Only the bytes read are kept.
    const size_t limit = maximumLength < SIZE_MAX ? maximumLength + 1 : SIZE_MAX;
    const auto reported = static_cast<uintmax_t>(std::max<off_t>(info.st_size, 0));
    ByteBuffer bytes(static_cast<size_t>(std::min<uintmax_t>(reported, limit - 1)) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled == limit) {
                break;
            }
            bytes.resize(bytes.size() > limit / 2 ? limit : bytes.size() * 2);
        }
        if (stop.stop_requested()) {
            ::close(fd);
            return std::nullopt;
        }
        ssize_t n = ::read(fd, bytes.data() + filled, std::min(bytes.size() - filled, kReadChunk));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
    ::close(fd);
    return bytes;
}

namespace {

std::function<void(const std::string&)>& beforeNewFilePlaced() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// Puts the written temporary at `path` unless something is there; EEXIST when it is.
int placeWithoutReplacing(const std::string& temporary, const std::string& path) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system that cannot rename so: a hard link is refused as well where the name
    // is taken, and the temporary's own name then goes.
    if (::link(temporary.c_str(), path.c_str()) != 0) {
        return errno;
    }
    ::unlink(temporary.c_str());
    return 0;
}

// The write of both: `replace` says whether what is at `path` may be replaced.
NSData::NewFileResult writeBeside(const std::vector<uint8_t>& data, const std::string& path,
                                  bool replace, NSData::Readers readers) {
    using Result = NSData::NewFileResult;
    const FileWriteScope writing(path);
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const std::string temporaryName =
        std::string(kTemporaryPrefix).append(target.filename().string()).append(kTemporarySuffix);
    std::string temporary = (folder / temporaryName).string();
    // Not handed on to a child started meanwhile (a web process), with its lock.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return Result::Failed;
    }
    // A regular file being replaced keeps its permission bits, never set-uid, set-gid or
    // sticky ones; anything else (a link whose target's mode is not the user's, a device)
    // gives way to a new file readable by all.
    struct stat existing {};
    const mode_t mode =
        readers == NSData::Readers::OwnerOnly ? 0600
        : replace && ::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
            ? (existing.st_mode & 0777)
            : 0644;
    // Locked until it is in place: the clean-up of writes cut off (AtomicWriteLeftovers)
    // leaves a temporary alone while a write holds it, in this process or another.
    bool ok = ::flock(fd, LOCK_EX) == 0 && ::fchmod(fd, mode) == 0 && writeAll(fd, data) &&
              ::fsync(fd) == 0;
    bool taken = false;
    if (ok && replace) {
        ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    } else if (ok) {
        if (beforeNewFilePlaced()) {
            beforeNewFilePlaced()(path);
        }
        const int placed = placeWithoutReplacing(temporary, path);
        taken = placed == EEXIST;
        ok = placed == 0;
    }
    // The bytes are on the disk (fsync said so) before the file takes its name.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return taken ? Result::Taken : Result::Failed;
    }
    // Make the rename itself durable.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return Result::Written;
}

} // namespace

bool NSData::writeToFileAtomically(const std::vector<uint8_t>& data, const std::string& path,
                                   Readers readers) {
    return writeBeside(data, path, true, readers) == NewFileResult::Written;
}

NSData::NewFileResult NSData::writeToNewFile(const std::vector<uint8_t>& data,
                                             const std::string& path) {
    return writeBeside(data, path, false, Readers::All);
}

void NSData::setBeforeNewFilePlacedForTesting(std::function<void(const std::string& path)> hook) {
    beforeNewFilePlaced() = std::move(hook);
}

namespace {
const ProcessResets::Registration kNSDataReset(ProcessResets::Stage::Foundation, [] {
    NSData::setBeforeNewFilePlacedForTesting(nullptr);
});
} // namespace

size_t NSData::longestWritableName() {
    return NAME_MAX - kTemporaryPrefix.size() - kTemporarySuffix.size();
}

std::optional<std::string_view> NSData::atomicWriteTargetName(std::string_view name) {
    if (name.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix)) {
        return std::nullopt;
    }
    const std::string_view suffix = name.substr(name.size() - kTemporarySuffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (kTemporarySuffix[i] == 'X' ? !isLetterOrDigit(suffix[i])
                                       : suffix[i] != kTemporarySuffix[i]) {
            return std::nullopt;
        }
    }
    return name.substr(kTemporaryPrefix.size(),
                       name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
}
