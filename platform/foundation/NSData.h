// Whole-file reads and crash-safe whole-file writes of bytes.
#pragma once

#include "platform/foundation/DefaultInitAllocator.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct NSData {
    // The file's bytes; nothing when it cannot be read (missing, no permission) or is not a
    // regular file (a folder, a named pipe, a device), which is refused without waiting.
    // Reading stops after `maximumLength` + 1 bytes: more than `maximumLength` says the file
    // is longer, and one from outside cannot make its reader take all of it.
    static std::optional<ByteBuffer>
    dataWithContentsOfFile(const std::string& path,
                           size_t maximumLength = std::numeric_limits<size_t>::max());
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
    // The name of the file a temporary of writeToFileAtomically stands for, from the
    // temporary's name (".IMG_0002.png.a1B2c3" -> "IMG_0002.png"); nothing for other names.
    // A write cut off (the process killed) leaves its temporary behind; a write under way
    // holds an exclusive flock on its temporary until it has renamed it.
    static std::optional<std::string_view> atomicWriteTargetName(std::string_view name);
};
