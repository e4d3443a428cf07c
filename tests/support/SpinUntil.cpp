/*
 * Busy-waits on the caller's thread, yielding between calls to done, until it holds or
 * kLongestSpin has passed since the call.
 */
#include "tests/support/SpinUntil.h"

#include <gtest/gtest.h>

#include <thread>

bool spinUntil(const std::function<bool()>& done, const std::string& awaited) {
    const auto deadline = std::chrono::steady_clock::now() + kLongestSpin;
    while (!done()) {
        // The deadline is checked only after done has failed.
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "gave up after " << kLongestSpin.count() << " s waiting for "
                          << awaited;
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}
