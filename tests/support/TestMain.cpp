// The main of every test program: GoogleTest's, with the set-up of the layers the program
// tests (each program names it, when it has one) and the process state reset around each
// test (see TestIsolation).
#ifdef MP_TEST_SET_UP_HEADER
#include MP_TEST_SET_UP_HEADER
#endif

#include "platform/base/NSThread.h"
#include "platform/base/ProcessEnvironment.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestIsolation.h"
#include "tests/support/TestRunFolder.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    // GStreamer's cache of its plugins, remade when missing, would go to the user's own
    // folders (the program keeps it in its home): the test programs share one in the temp
    // folder, kept between runs so that its plugins are scanned once. Set before any thread
    // starts; the web processes inherit it.
    const auto caches =
        std::filesystem::temp_directory_path() / ("mixphotos-tests-" + std::to_string(getuid()));
    std::error_code error;
    std::filesystem::create_directories(caches, error);
    setenv("GST_REGISTRY", (caches / "gstreamer-registry.bin").c_str(), 0);
    TestRunFolder::make();
    // Tests run on this thread; it is the main one also in a death test's child process,
    // which hears of no test starting.
    NSThread::markCurrentThreadAsMain();
    // The built app bundle, as the program finds its own beside it.
    NSBundle::setDefaultMainBundlePath(MP_TEST_BUNDLE_DIR);
    // As the program's main does, before the first thread.
    ProcessEnvironment::prepare();
#ifdef MP_TEST_SET_UP
    MP_TEST_SET_UP();
#endif
    // Started as a test's child process (ChildProcess): its body, then the end.
    ChildProcess::runIfChild(argc, argv);
    // Owned by GoogleTest from here on.
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation);
    const int status = RUN_ALL_TESTS();
    TestRunFolder::remove();
    return status;
}
