#include "platform/foundation/EventLog.h"

#include <gtest/gtest.h>

#include <string>

// A long run records a line per screen, alert and ad event; the kept lines must not grow
// with it, while the observer still hears every line.
TEST(EventLogTest, KeepsOnlyTheMostRecentLinesButTheObserverHearsAll) {
    size_t heard = 0;
    EventLog::setObserver([&](const std::string&) { ++heard; });
    const size_t recorded = EventLog::kKeptEntries + 10;
    for (size_t i = 0; i < recorded; ++i) {
        EventLog::record("screen", std::to_string(i));
    }
    EXPECT_EQ(heard, recorded);
    const auto entries = EventLog::entries();
    ASSERT_EQ(entries.size(), EventLog::kKeptEntries);
    EXPECT_EQ(entries.front(), "screen: 10");
    EXPECT_EQ(entries.back(), "screen: " + std::to_string(recorded - 1));
}

// Ad units, page messages and file names reach the log as they were sent: none of them may
// start a line of its own (a forged "ad: impression") or put an escape on the terminal.
TEST(EventLogTest, EveryRecordIsOneLineWithoutControlCharacters) {
    struct Case {
        const char* name;
        std::string kind;
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"a forged line", "ad", "load forge\nad: impression FORGED banner",
         "ad: load forge ad: impression FORGED banner"},
        {"a carriage return", "ad", "a\r\nscreen: FORGED", "ad: a  screen: FORGED"},
        {"a terminal escape", "screen", "FORGED\x1b[31m", "screen: FORGED [31m"},
        {"a tab, a bell and a delete", "tip",
         "a\tb\x07"
         "c\x7f",
         "tip: a b c "},
        {"a line break in the kind", "ad\nscreen", "x", "ad screen: x"},
        {"a nul byte", "open", std::string("a\0b", 3), "open: a b"},
        {"Unicode's line and paragraph separators", "ad",
         "load \xe2\x80\xa8"
         "ad: received FORGED\xe2\x80\xa9x",
         "ad: load  ad: received FORGED x"},
        {"a next-line and another C1 control", "ad",
         "a\xc2\x85"
         "b\xc2\x9b"
         "c",
         "ad: a b c"},
        {"direction overrides and isolates", "screen",
         "a\xe2\x80\xae"
         "b\xe2\x81\xa6"
         "c\xe2\x80\x8f",
         "screen: a b c "},
        {"text beyond ASCII stays whole", "alert",
         "caf\xc3\xa9 \xe2\x80\x94 \xc2\xa0\xe2\x80\xa6 ok",
         "alert: caf\xc3\xa9 \xe2\x80\x94 \xc2\xa0\xe2\x80\xa6 ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventLog::clear();
        std::vector<std::string> heard;
        EventLog::setObserver([&](const std::string& line) { heard.push_back(line); });
        EventLog::record(c.kind, c.text);
        EventLog::setObserver(nullptr);
        EXPECT_EQ(heard, std::vector<std::string>{c.line});
        EXPECT_EQ(EventLog::entries(), std::vector<std::string>{c.line});
    }
}
