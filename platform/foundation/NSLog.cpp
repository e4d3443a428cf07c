#include "platform/foundation/NSLog.h"

#include "platform/base/ProcessResets.h"
#include "platform/foundation/NSString.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<void(const std::string&)>& logSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
} // namespace

void NSLogLine(const std::string& line) {
    std::lock_guard lock(logMutex());
    if (logSink()) {
        logSink()(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

namespace {
// How many bytes at the start of the text make one character that breaks or reorders a
// line: a C1 control (U+0080-U+009F, among them the next-line character), the line and
// paragraph separators, and the marks and overrides that turn the text's direction. Readers
// that split on Unicode's line breaks, and terminals, would take them as the text's own.
size_t lineBreakingCharacterLength(std::string_view text) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() >= 2 && at(0) == 0xC2 && at(1) >= 0x80 && at(1) <= 0x9F) {
        return 2;
    }
    if (text.size() >= 3 && at(0) == 0xE2) {
        const unsigned second = at(1);
        const unsigned third = at(2);
        const bool marks =
            second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xA8 && third <= 0xAE));
        const bool isolates = second == 0x81 && third >= 0xA6 && third <= 0xA9;
        if (marks || isolates) {
            return 3;
        }
    }
    return 0;
}
} // namespace

std::string NSLogOneLine(std::string_view text, size_t maximum) {
    const std::string_view shown = NSString::prefixOfAtMostBytes(text, maximum);
    std::string line;
    for (size_t i = 0; i < shown.size();) {
        if (const size_t length = lineBreakingCharacterLength(shown.substr(i))) {
            line += ' ';
            i += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(shown[i]);
        line += byte < 0x20 || byte == 0x7F ? ' ' : shown[i];
        ++i;
    }
    if (shown.size() < text.size()) {
        line += "\u2026";
    }
    return line;
}

std::string NSLogExcerpt(std::string_view text, size_t maximum) {
    // A quote or backslash in the text is escaped, so the text cannot end its own quotes
    // and pass what follows for the line's own words.
    std::string excerpt = "\"";
    for (const char c : NSLogOneLine(text, maximum)) {
        if (c == '"' || c == '\\') {
            excerpt += '\\';
        }
        excerpt += c;
    }
    excerpt += '"';
    if (text.size() > maximum) {
        excerpt += " (" + std::to_string(text.size()) + " bytes)";
    }
    return excerpt;
}

void NSLogSetSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(logMutex());
    logSink() = std::move(sink);
}

namespace {
const ProcessResets::Registration kNSLogReset(ProcessResets::Stage::Foundation,
                                              [] { NSLogSetSink(nullptr); });
} // namespace
