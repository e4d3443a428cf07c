#include "platform/foundation/NSData.h"

#include "platform/base/FileWriteScope.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write's temporary is hidden beside its target: this, the target's name, and then
// mkstemp's template, whose X's it replaces with letters and digits.
constexpr std::string_view kTemporaryPrefix = ".";
constexpr std::string_view kTemporarySuffix = ".XXXXXX";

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
                                                         size_t maximumLength) {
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
        ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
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

bool NSData::writeToFileAtomically(const std::vector<uint8_t>& data, const std::string& path,
                                   Readers readers) {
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
        return false;
    }
    // A regular file being replaced keeps its permission bits, never set-uid, set-gid or
    // sticky ones; anything else (a link whose target's mode is not the user's, a device)
    // gives way to a new file readable by all.
    struct stat existing {};
    const mode_t mode = readers == Readers::OwnerOnly ? 0600
                        : ::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                            ? (existing.st_mode & 0777)
                            : 0644;
    // Locked until it is renamed: the clean-up of writes cut off (AtomicWriteLeftovers)
    // leaves a temporary alone while a write holds it, in this process or another.
    bool ok = ::flock(fd, LOCK_EX) == 0 && ::fchmod(fd, mode) == 0 && writeAll(fd, data) &&
              ::fsync(fd) == 0;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    // The bytes are on the disk (fsync said so) before the file takes its name.
    ::close(fd);
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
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
