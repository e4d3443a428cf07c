/*
 * Tests NSLog and NSLogExcerpt. Lines go to a sink installed with NSLogSetSink, or to standard
 * error when none is set. NSLogExcerpt quotes outside text on one line, with a byte cap. The sink
 * test sets the sink back to nullptr before it checks anything, so the standard-error test that
 * follows finds no sink.
 */
#include "platform/foundation/NSLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

TEST(NSLogTest, LinesFromManyThreadsArriveWhole) {
    std::vector<std::string> lines;
    // The vector has no lock of its own, so the count of 400 below holds only if NSLog never runs
    // the sink for two lines at once.
    NSLogSetSink([&](const std::string& line) { lines.push_back(line); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) {
                NSLog("thread %d line %d %@", t, i, "done");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // The sink is reset before any ASSERT can return early; otherwise it would keep a reference to
    // the local vector after the test ends.
    NSLogSetSink(nullptr);
    ASSERT_EQ(lines.size(), 400u);
    for (int t = 0; t < 4; ++t) {
        // Only each thread's last line is counted, and it must appear exactly once, whole and not
        // mixed with another thread's text.
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             NSString::stringWithFormat("thread %d line 99 done", t)),
                  1);
    }
}

TEST(NSLogTest, WritesToStandardErrorWithoutASink) {
    testing::internal::CaptureStderr();
    NSLog("%@ = %d", "answer", 42);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "answer = 42\n");
}

TEST(NSLogTest, ExcerptsOfOutsideTextStayShortAndOnOneLine) {
    const std::string twoByte = "\u00e9"; // é: two bytes
    // maximum caps the bytes of text kept; a cut excerpt gets an ellipsis and the full byte count
    // in parentheses, as the 100000-byte case shows.
    const struct {
        std::string text;
        size_t maximum;
        std::string expected;
    } cases[] = {
        {"hello", 80, "\"hello\""},
        {"", 80, "\"\""},
        {"line\none\ttab\x7f", 80, "\"line one tab \""},
        {std::string(100000, 'a'), 4, "\"aaaa\u2026\" (100000 bytes)"},
        // Never half a character: the cut moves back to where it starts.
        {"ab" + twoByte + "cd", 3, "\"ab\u2026\" (6 bytes)"},
        {"ab" + twoByte + "cd", 4, "\"ab" + twoByte + "\u2026\" (6 bytes)"},
        // Its own quotes cannot close the excerpt's, nor its backslashes undo an escape.
        {"a\" b", 80, R"("a\" b")"},
        {"\"", 80, R"("\"")"},
        {"a\\", 80, R"("a\\")"},
        {"a\\\" x=\"y", 80, R"("a\\\" x=\"y")"},
        // The cut counts the text's bytes, not the escapes.
        {"\"\"\"\"", 2, "\"\\\"\\\"\u2026\" (4 bytes)"},
    };
    for (const auto& c : cases) {
        // The first 20 bytes of the input name a failing case without printing all of the
        // 100000-byte one.
        EXPECT_EQ(NSLogExcerpt(c.text, c.maximum), c.expected) << c.text.substr(0, 20);
    }
}

} // namespace
