// A test of one full-screen screen on a full-screen stage. A screen left up owns itself: the
// test takes it down at its end, as the application would.
#pragma once

#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/FullScreenStage.h"

#include <gtest/gtest.h>

#include <memory>

template <class Screen> class FullScreenTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (screen && screen->ownsItself()) {
            screen->relinquishScreenWithCompletion(nullptr);
            environment.fastForwardBy(1);
        }
    }

    TaskEnvironment environment;
    std::shared_ptr<FullScreenStage> stage = std::make_shared<FullScreenStage>();
    std::shared_ptr<Screen> screen;
};
