// The hidden temporaries that writes of a file (NSData::writeToFileAtomically) leave beside
// it when they are cut off: the process killed, or ended while the write could not finish.
// Nothing lists them and nothing would ever write over them; the file's next reader removes
// them. A temporary that a write still holds (its lock), in this process or another on
// the same home, is left alone.
#pragma once

#include <string>

struct AtomicWriteLeftovers {
    // Removes the temporaries of the file `path` that no write holds.
    static void removeFor(const std::string& path);
};
