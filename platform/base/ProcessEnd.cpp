#include "platform/base/ProcessEnd.h"

ProcessEnd& ProcessEnd::shared() {
    // Never freed: registrations run during static initialisation, in any order.
    static auto* end = new ProcessEnd;
    return *end;
}

void ProcessEnd::add(Stage stage, std::function<void()> step) {
    steps_.add(stage, std::move(step));
}

void ProcessEnd::run() {
    if (ran_.exchange(true)) {
        return;
    }
    steps_.runAll();
}
