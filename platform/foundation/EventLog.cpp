#include "platform/foundation/EventLog.h"

#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSLog.h"

#include <deque>
#include <mutex>

namespace {
struct State {
    std::mutex mutex;
    std::deque<std::string> entries;
    EventLog::Observer observer;
};
State& state() {
    static State s;
    return s;
}
} // namespace

void EventLog::record(const std::string& kind, const std::string& text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Kinds and texts carry what pages, servers and users wrote: a line break or an escape
    // in them must not start a forged line of its own or reach the terminal.
    const std::string whole = kind + ": " + text;
    std::string line = NSLogOneLine(whole, whole.size());
    // Under the lock, so that lines from several threads reach the observer in the order
    // the entries have them.
    if (s.observer) {
        s.observer(line);
    }
    s.entries.push_back(std::move(line));
    if (s.entries.size() > kKeptEntries) {
        s.entries.pop_front();
    }
}

std::vector<std::string> EventLog::entries() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return {s.entries.begin(), s.entries.end()};
}

void EventLog::resetForTesting() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
    s.observer = nullptr;
}

namespace {
const ProcessResets::Registration kEventLogReset(ProcessResets::Stage::Foundation,
                                                 &EventLog::resetForTesting);
} // namespace

void EventLog::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
}

void EventLog::setObserver(Observer observer) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.observer = std::move(observer);
}
