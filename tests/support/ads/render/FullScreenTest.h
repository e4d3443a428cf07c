// A test of one full-screen screen on a full-screen stage, which takes the screen down at its
// end if the test left it up.
#pragma once

#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenStage.h"

#include <gtest/gtest.h>

#include <memory>

// A screen up owns itself: one a test leaves up is taken down as the application would, or
// it would outlive the test.
template <class Screen>
void takeDownScreenLeftUp(const std::shared_ptr<Screen>& screen, TaskEnvironment& environment) {
    if (screen && screen->ownsItself()) {
        screen->relinquishScreenWithCompletion(nullptr);
        environment.fastForwardBy(1);
    }
}

template <class Screen> class FullScreenTest : public ::testing::Test {
protected:
    void TearDown() override { takeDownScreenLeftUp(screen, environment); }

    TaskEnvironment environment;
    std::shared_ptr<FullScreenStage> stage = std::make_shared<FullScreenStage>();
    std::shared_ptr<Screen> screen;
};
