#include "platform/base/FileWriteScope.h"

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <map>
#include <mutex>

namespace {
struct Writes {
    std::mutex mutex;
    // Signalled when a write ends.
    std::condition_variable ended;
    // The writes under way by their number: what each names.
    std::map<size_t, std::string> underWay;
    size_t lastNumber = 0;
    bool closed = false;
    std::chrono::milliseconds waitBound{5000};
};

Writes& writes() {
    // Never freed: a thread left running at the end may still reach for it.
    static auto* shared = new Writes;
    return *shared;
}

// The scopes this thread holds, and the number of its outermost one.
thread_local size_t heldHere = 0;
thread_local size_t writeHere = 0;
} // namespace

FileWriteScope::FileWriteScope(std::string what) {
    if (heldHere++ > 0) {
        return; // part of the write under way, which the end waits for
    }
    Writes& state = writes();
    std::unique_lock lock(state.mutex);
    // Closed for good: the process ends while the thread waits.
    state.ended.wait(lock, [&state] { return !state.closed; });
    writeHere = ++state.lastNumber;
    state.underWay.emplace(writeHere, std::move(what));
}

FileWriteScope::~FileWriteScope() {
    if (--heldHere > 0) {
        return;
    }
    Writes& state = writes();
    std::lock_guard lock(state.mutex);
    state.underWay.erase(writeHere);
    state.ended.notify_all();
}

void FileWriteScope::setWaitBound(std::chrono::milliseconds bound) {
    Writes& state = writes();
    std::lock_guard lock(state.mutex);
    state.waitBound = bound;
}

void FileWriteScope::closeAndWait() {
    Writes& state = writes();
    std::unique_lock lock(state.mutex);
    state.closed = true;
    if (state.ended.wait_for(lock, state.waitBound, [&state] { return state.underWay.empty(); })) {
        return;
    }
    std::string names;
    for (const auto& [number, what] : state.underWay) {
        names += (names.empty() ? "" : ", ") + what;
    }
    std::fprintf(stderr, "FileWriteScope: left unfinished at exit: %s\n", names.c_str());
}
