/*
 * Makes a per-test home folder under the run folder, points the platform's home and main bundle at
 * it, and resets the defaults around the test.
 */
#include "tests/support/TestHome.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TestRunFolder.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

TestHome::TestHome() {
    std::string pattern = TestRunFolder::path() + "/mixphotos-test-XXXXXX";
    char* made = mkdtemp(pattern.data());
    path_ = made ? made : pattern;
    NSSetHomeDirectory(path_);
    NSBundle::setMainBundlePath(MP_TEST_BUNDLE_DIR);
    NSUserDefaults::resetForTesting();
}

// Defaults are reset before the folder and its files are removed.
TestHome::~TestHome() {
    NSUserDefaults::resetForTesting();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Only the defaults are reset; the home folder and its files stay.
void TestHome::relaunchDefaults() {
    NSUserDefaults::resetForTesting();
}
