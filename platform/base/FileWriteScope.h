// Held by work that writes a file, from its start to its last rename. A process that has to
// end with a thread of ours still running (ProcessEnd::endIfCannotReturn) lets every
// such work under way finish first and lets none begin after, so that no file (an album
// photo, the preferences, a cache) is left half-written by the end. The wait is bounded: a
// write that never ends (a lock that is never let go) is left, named in one line; what it
// leaves is a hidden temporary beside its file, which the file's next reader removes.
//
//     bool writeToFile(const std::string& path, ...) {
//         const FileWriteScope writing(path);
//         ... write the temporary file, rename it over the old one ...
//     }
//
// Scopes nest: one taken inside another on the same thread is part of it.
#pragma once

#include <chrono>
#include <string>

class FileWriteScope {
public:
    // Once the process is ending that way, a thread holding no scope yet never returns: it
    // waits here for the end, its write not begun. `what` names the write (its file).
    explicit FileWriteScope(std::string what);
    ~FileWriteScope();
    FileWriteScope(const FileWriteScope&) = delete;
    FileWriteScope& operator=(const FileWriteScope&) = delete;

    // Lets no write begin from now on, and returns once those under way have ended, or
    // once the bound has passed: then the writes left unfinished are named in one line on
    // the standard error. For the process's end; for good.
    static void closeAndWait();
    // How long closeAndWait waits (5 s unless set; a test of the end sets a short one).
    static void setWaitBound(std::chrono::milliseconds bound);
};
