// The program's account of what a user would see: every screen shown, alert, opened URL
// and saved file is an event line ("screen: MainViewController"), so that a scenario can be
// followed and checked. The platform only publishes the lines: whoever owns the program's
// output (the harness) observes them and prints them. Tests read the recorded lines back:
// the most recent `kKeptEntries` of them, so that a long run's memory stays bounded.
#pragma once

#include <functional>
#include <string>
#include <vector>

class EventLog {
public:
    static constexpr size_t kKeptEntries = 4096;

    // Hears each line as it is recorded, on the recording thread, in recording order; it
    // must not record itself.
    using Observer = std::function<void(const std::string& line)>;

    // Records "kind: text" and hands it to the observer, if any: always one line, its
    // control characters (line breaks, escapes) made spaces.
    static void record(const std::string& kind, const std::string& text);
    static std::vector<std::string> entries();
    static void clear();
    // Replaces the observer; null for none.
    static void setObserver(Observer observer);
    // No entries, and no observer (between tests).
    static void resetForTesting();
};
