/*
 * Gives the process a run folder: make() adopts the one a parent test process left in the
 * environment, or else creates a unique run-XXXXXX under the per-user mixphotos-tests folder,
 * exports it for child processes and points TMPDIR at its tmp. remove() deletes the folder only
 * when this process created it.
 */
#include "tests/support/TestRunFolder.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Tells a child process of a test the folder of its parent's run.
constexpr const char* kRunFolderVariable = "MIXPHOTOS_TEST_RUN_FOLDER";

std::string& folder() {
    // Never freed, so it outlives static destructors.
    static std::string* folder = new std::string;
    return *folder;
}

bool& made() {
    static bool made = false;
    return made;
}

} // namespace

void TestRunFolder::make() {
    if (const char* parents = std::getenv(kRunFolderVariable)) {
        folder() = parents;
        return;
    }
    const auto runs =
        std::filesystem::temp_directory_path() / ("mixphotos-tests-" + std::to_string(getuid()));
    std::error_code error;
    std::filesystem::create_directories(runs, error);
    std::string pattern = (runs / "run-XXXXXX").string();
    // On failure the folder stays empty: path() falls back to the system temp folder and remove()
    // deletes nothing.
    if (!mkdtemp(pattern.data())) {
        return;
    }
    folder() = pattern;
    made() = true;
    std::filesystem::create_directories(temporaryFolder(), error);
    setenv(kRunFolderVariable, folder().c_str(), 1);
    setenv("TMPDIR", temporaryFolder().c_str(), 1);
}

void TestRunFolder::remove() {
    if (made()) {
        std::error_code error;
        std::filesystem::remove_all(folder(), error);
    }
}

std::string TestRunFolder::path() {
    return folder().empty() ? std::filesystem::temp_directory_path().string() : folder();
}

std::string TestRunFolder::temporaryFolder() {
    return path() + "/tmp";
}
