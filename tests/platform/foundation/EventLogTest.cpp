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
