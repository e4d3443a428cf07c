// The folder of one run of a test program, made in the temporary folder as it starts and
// removed as it ends: the tests' homes and folders lie in it, and its `tmp` is the program's
// TMPDIR, which the processes it starts inherit (a web process keeps a page's Blobs there).
// Whatever a test or its processes leave, the run takes away; nothing stays in the user's
// temporary folder. A child process of a test (ChildProcess) shares its parent's.
#pragma once

#include <string>

class TestRunFolder {
public:
    // Makes the folder and sets TMPDIR: before any thread starts.
    static void make();
    // Removes it, when this process made it.
    static void remove();
    // The folder; the temporary folder itself before make().
    static std::string path();
    // Its `tmp`.
    static std::string temporaryFolder();
};
