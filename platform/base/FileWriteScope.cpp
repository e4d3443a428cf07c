#include "platform/base/FileWriteScope.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace {
struct Writes {
    std::mutex mutex;
    // Signalled when a write ends.
    std::condition_variable ended;
    // Threads holding a scope.
    size_t underWay = 0;
    bool closed = false;
};

Writes& writes() {
    // Never freed: a thread left running at the end may still reach for it.
    static auto* shared = new Writes;
    return *shared;
}

// The scopes this thread holds.
thread_local size_t heldHere = 0;
} // namespace

FileWriteScope::FileWriteScope() {
    if (heldHere++ > 0) {
        return; // part of the write under way, which the end waits for
    }
    Writes& state = writes();
    std::unique_lock lock(state.mutex);
    // Closed for good: the process ends while the thread waits.
    state.ended.wait(lock, [&state] { return !state.closed; });
    ++state.underWay;
}

FileWriteScope::~FileWriteScope() {
    if (--heldHere > 0) {
        return;
    }
    Writes& state = writes();
    std::lock_guard lock(state.mutex);
    --state.underWay;
    state.ended.notify_all();
}

void FileWriteScope::closeAndWait() {
    Writes& state = writes();
    std::unique_lock lock(state.mutex);
    state.closed = true;
    state.ended.wait(lock, [&state] { return state.underWay == 0; });
}
