// The log: one formatted line per call to standard error, whole lines even when threads
// log at once. Tests can catch the lines instead.
#pragma once

#include "platform/foundation/NSString.h"

#include <functional>
#include <string>
#include <string_view>

// Writes one line (without its final newline) to the sink or standard error.
void NSLogLine(const std::string& line);

template <class... A> void NSLog(std::string_view format, const A&... args) {
    NSLogLine(NSString::stringWithFormat(format, args...));
}

// Outside text on one line (control characters become spaces), at most `maximum` bytes of
// it cut at a character's boundary and, when cut, followed by an ellipsis.
std::string NSLogOneLine(std::string_view text, size_t maximum);

// Outside text (a page's message, a URL) as a log line quotes it: in double quotes, its own
// quotes and backslashes escaped with a backslash (so it reads back as one value), on one
// line (control characters become spaces), at most `maximum` bytes of it cut at a
// character's boundary and, when cut, followed by its whole length: a page or a server
// cannot make a line longer than that, however long what it sent.
std::string NSLogExcerpt(std::string_view text, size_t maximum = 80);

// Sends every line to `sink` instead of standard error; nullptr restores standard error.
// The sink is called one line at a time and must not log itself.
void NSLogSetSink(std::function<void(const std::string&)> sink);
