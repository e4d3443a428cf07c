/*
 * Keeps the program's one list of resets, handing adding and running them to StagedSteps.
 */
#include "platform/base/ProcessResets.h"

ProcessResets& ProcessResets::shared() {
    // Made on the first call, so a registration from another file's static object never finds it
    // unconstructed.
    static ProcessResets resets;
    return resets;
}

void ProcessResets::add(Stage stage, std::function<void()> reset) {
    resets_.add(stage, std::move(reset));
}

void ProcessResets::runAll() {
    resets_.runAll();
}
