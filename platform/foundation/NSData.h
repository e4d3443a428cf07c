// Whole-file reads and crash-safe whole-file writes of bytes.
#pragma once

#include "platform/foundation/DefaultInitAllocator.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

struct NSData {
    // The file's bytes; nothing when it cannot be read (missing, no permission) or is not a
    // regular file (a folder, a named pipe, a device), which is refused without waiting.
    // Reading stops after `maximumLength` + 1 bytes: more than `maximumLength` says the file
    // is longer, and one from outside cannot make its reader take all of it. Every reader
    // names the bound that fits what it reads, so no file (a sparse one of a terabyte)
    // makes one take the memory of its whole size. Asked to stop, reading ends between
    // chunks and gives nothing.
    static std::optional<ByteBuffer> dataWithContentsOfFile(const std::string& path,
                                                            size_t maximumLength,
                                                            const std::stop_token& stop = {});
    // Writes beside the target and renames over it, so a reader sees the old file or the
    // new one, never half of one. On failure the old file is untouched. A process that
    // ends with a thread left running waits for the write (FileWriteScope). A regular file
    // replaced passes on its permission bits (never set-uid, set-gid or sticky); in place
    // of anything else, a link included, the file is new: 0644. A file for its owner only
    // (a token) is 0600 whatever it replaces. No link is followed, and a named pipe or
    // device in the target's place is replaced, never opened.
    enum class Readers { All, OwnerOnly };
    static bool writeToFileAtomically(const std::vector<uint8_t>& data, const std::string& path,
                                      Readers readers = Readers::All);
    // As writeToFileAtomically, for a file that must be new: nothing at `path` (a file
    // another process has just put there, a link) is ever replaced. Taken when `path` was
    // there (anything, a link included) when the written file was to be put in place.
    enum class NewFileResult { Written, Taken, Failed };
    static NewFileResult writeToNewFile(const std::vector<uint8_t>& data, const std::string& path);
    // The longest name writeToFileAtomically and writeToNewFile can write: their temporary's
    // name, longer by its mark, must fit the file system's limit (NAME_MAX) as well.
    static size_t longestWritableName();
    // Called with the path just before writeToNewFile puts its file there, so that a test
    // can take the name as another process would; none by default.
    static void setBeforeNewFilePlacedForTesting(std::function<void(const std::string& path)> hook);
    // The name of the file a temporary of writeToFileAtomically or writeToNewFile stands
    // for, from the temporary's name (".IMG_0002.png.mixphotos-a1B2c3" -> "IMG_0002.png");
    // nothing for other names, a user's hidden ".IMG_0002.png.backup" among them. A write
    // cut off (the process killed) leaves its temporary behind; a write under way holds an
    // exclusive flock on its temporary until it has renamed it, so a clean-up can tell the
    // two apart and asks this which files are ours.
    static std::optional<std::string_view> atomicWriteTargetName(std::string_view name);
};
