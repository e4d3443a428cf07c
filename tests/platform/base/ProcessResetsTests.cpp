#include "platform/base/ProcessResets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Stage = ProcessResets::Stage;

// Two layers above the platform, the second standing on the first.
const Stage kLowerLayer = Stage::abovePlatform(1);
const Stage kUpperLayer = Stage::abovePlatform(2);

TEST(ProcessResetsTest, StagesRunTopDownAndEachInTheOrderItsResetsRegistered) {
    ProcessResets resets;
    std::vector<std::string> ran;
    const auto note = [&](const char* name) { return [&ran, name] { ran.push_back(name); }; };
    resets.add(Stage::Fonts, note("font map"));
    resets.add(Stage::Foundation, note("defaults"));
    resets.add(kLowerLayer, note("ad settings"));
    resets.add(kUpperLayer, note("app config"));
    resets.add(Stage::Foundation, note("bundle"));
    resets.add(Stage::Application, note("windows"));
    resets.add(Stage::Classes, note("classes"));
    resets.add(Stage::UIKit, note("keyboard"));

    resets.runAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"app config", "ad settings", "classes", "windows",
                                             "keyboard", "defaults", "bundle", "font map"}));
    ran.clear();
    resets.runAll();
    EXPECT_EQ(ran.size(), 8u) << "every reset runs at every run";
}

// A reset that makes an object registering its own (a template's shared state made on
// first use) must neither deadlock nor run the new reset in the same pass.
TEST(ProcessResetsTest, AResetMayRegisterAnotherWhichRunsFromTheNextRunOn) {
    ProcessResets resets;
    int later = 0;
    bool registered = false;
    resets.add(kLowerLayer, [&] {
        if (!registered) {
            registered = true;
            resets.add(kUpperLayer, [&] { ++later; });
        }
    });
    resets.runAll();
    EXPECT_EQ(later, 0);
    resets.runAll();
    EXPECT_EQ(later, 1);
}

} // namespace
