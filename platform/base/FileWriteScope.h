// Held by work that writes a file, from its start to its last rename. A process that has to
// end with a thread of ours still running (ProcessEnd::endIfThreadLeftRunning) lets every
// such work under way finish first and lets none begin after, so that no file (an album
// photo, the preferences, a cache) is left half-written by the end.
//
//     bool writeToFile(...) {
//         const FileWriteScope writing;
//         ... write the temporary file, rename it over the old one ...
//     }
//
// Scopes nest: one taken inside another on the same thread is part of it.
#pragma once

class FileWriteScope {
public:
    // Once the process is ending that way, a thread holding no scope yet never returns: it
    // waits here for the end, its write not begun.
    FileWriteScope();
    ~FileWriteScope();
    FileWriteScope(const FileWriteScope&) = delete;
    FileWriteScope& operator=(const FileWriteScope&) = delete;

    // Lets no write begin from now on, and returns once those under way have ended. For
    // the process's end; for good.
    static void closeAndWait();
};
