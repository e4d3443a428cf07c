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

std::string NSLogOneLine(std::string_view text, size_t maximum) {
    const std::string_view shown = NSString::prefixOfAtMostBytes(text, maximum);
    std::string line;
    for (char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        line += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    if (shown.size() < text.size()) {
        line += "\u2026";
    }
    return line;
}

std::string NSLogExcerpt(std::string_view text, size_t maximum) {
    std::string excerpt = "\"" + NSLogOneLine(text, maximum) + "\"";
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
