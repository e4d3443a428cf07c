// Fuzzes the scenario a user hands the program: its splitting into commands and words, and
// the check of every line against the runner's commands (counts, numbers, times, names)
// that runs before the app starts.
#include "harness/ScenarioRunner.h"
#include "harness/ScenarioScript.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto script = ScenarioScript::parse(std::string(reinterpret_cast<const char*>(data), size));
    if (script.hasError()) {
        return 0;
    }
    static const ScenarioRunner runner(ScenarioRunner::Settings{});
    (void)runner.validate(script.value());
    return 0;
}
