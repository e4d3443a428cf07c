#include "platform/base/ProcessEnvironment.h"

#include <vector>

namespace {

std::vector<void (*)()>& steps() {
    // Never destroyed: registrations come from static objects of any library.
    static auto* steps = new std::vector<void (*)()>;
    return *steps;
}

} // namespace

void ProcessEnvironment::prepare() {
    static bool prepared = false;
    if (prepared) {
        return;
    }
    prepared = true;
    for (auto step : steps()) {
        step();
    }
}

ProcessEnvironment::Registration::Registration(void (*step)()) {
    steps().push_back(step);
}
