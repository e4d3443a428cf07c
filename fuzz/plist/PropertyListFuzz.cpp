// Fuzzes the reading of property lists (the user-defaults file, bundle files, the photo
// library's caches) in both forms: the structure checks in front of the parsing library,
// the library, and the values made of what it read. What was read is written back in both
// forms and read again: a list this system writes and then cannot read would be a
// preferences file moved aside as damaged at the next launch.
#include "platform/foundation/NSPropertyListSerialization.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto value = NSPropertyListSerialization::propertyListWithData(bytes, nullptr);
    if (!value) {
        return 0;
    }
    (void)value->description();
    for (const auto format : {NSPropertyListFormat::Binary, NSPropertyListFormat::XML}) {
        const auto written =
            NSPropertyListSerialization::dataWithPropertyList(*value, format, nullptr);
        if (!written) {
            continue;
        }
        std::shared_ptr<NSError> error;
        if (!NSPropertyListSerialization::propertyListWithData(*written, &error)) {
            std::fprintf(stderr, "a list written as %s does not read back: %s\n",
                         format == NSPropertyListFormat::XML ? "XML" : "binary",
                         error ? error->localizedDescription().c_str() : "");
            std::abort();
        }
    }
    return 0;
}
