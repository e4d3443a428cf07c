// Property lists to and from bytes (XML or binary), checked where they enter: a damaged
// file gives an error value, never a crash.
#pragma once

#include "platform/foundation/NSError.h"
#include "platform/foundation/PlistStructureCheck.h"
#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class NSPropertyListFormat { XML, Binary };

struct NSPropertyListSerialization {
    // Reads an XML or binary property list. On failure: nothing, and `error` (when given)
    // is set, NSCocoaErrorDomain / NSPropertyListReadCorruptError for damaged data and for
    // lists too large or nested too deeply to read safely (PlistStructureCheck).
    static std::optional<PlistValue> propertyListWithData(std::span<const uint8_t> data,
                                                          std::shared_ptr<NSError>* error);
    // Writes a property list; null values (top level or inside collections) and dates a
    // property list cannot hold are NSPropertyListWriteInvalidError.
    static std::optional<std::vector<uint8_t>>
    dataWithPropertyList(const PlistValue& value, NSPropertyListFormat format,
                         std::shared_ptr<NSError>* error);
    // Reads the file at `path`; a missing file is NSFileReadNoSuchFileError. A file longer
    // than `maximumLength` bytes is neither read whole nor parsed, and one that is neither a
    // regular file nor a folder (a named pipe, a device) is refused without waiting: both
    // are NSPropertyListReadCorruptError like damaged data. Whoever reads a file that comes
    // from outside gives a length none of its own files reach, and then deals with a huge
    // one as with a damaged one, at once.
    static std::optional<PlistValue>
    propertyListWithContentsOfFile(const std::string& path, std::shared_ptr<NSError>* error,
                                   size_t maximumLength = PlistStructureCheck::kMaxLength);
    // Writes the list as XML to `path` atomically, making the folders on its way; false
    // when the list cannot be written as such or the file not written.
    static bool writePropertyListToFileAtomically(const PlistValue& value, const std::string& path);
    // For a file of a few settings (an identifier, an answer, some switches), which holds
    // a few hundred bytes: a megabyte is far more than such a file ever holds.
    static constexpr size_t kMaxSettingsFileLength = size_t{1} << 20;
};
