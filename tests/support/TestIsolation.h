// Puts every process-wide object back as a fresh process would have it, before and after
// each test, so that a test binary runs whole, in any order, as often as asked: the run
// loop, the thread pool and the clock, then every reset the objects registered where they
// are defined (ProcessResets: the platform's singletons, those of the harness, the
// services, the ad engine, the editor and the app). The main bundle goes back to the built
// app bundle (the test main's default), and URL loads reach this machine only.
#pragma once

#include <gtest/gtest.h>

class TestIsolation : public ::testing::EmptyTestEventListener {
public:
    static void resetProcessState();

private:
    void OnTestStart(const ::testing::TestInfo&) override { resetProcessState(); }
    void OnTestEnd(const ::testing::TestInfo&) override { resetProcessState(); }
};
