// One kind of log line that outside input (a page, a server) can cause without end, kept
// to a few: the first is written; later ones within a period of the last one written are
// only counted, and the next one after the period is written with how many were left out
// before it; those still counted when the log goes are told in one last line. Time is
// the run loop's clock, so tests move it. Use it from one thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

class ThrottledLog {
public:
    // `name` starts the last line, which says how many lines were left out.
    ThrottledLog(std::string name, double period);
    ~ThrottledLog();
    ThrottledLog(const ThrottledLog&) = delete;
    ThrottledLog& operator=(const ThrottledLog&) = delete;

    // Writes `line`, or counts it.
    void write(const std::string& line);

private:
    std::string name_;
    double period_;
    std::optional<double> lastWritten_;
    size_t leftOut_ = 0;
};
