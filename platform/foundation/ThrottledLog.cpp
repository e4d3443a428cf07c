/*
 * Writes each line or counts it against the time of the last line actually written, and the
 * destructor reports whatever count is still unwritten.
 */
#include "platform/foundation/ThrottledLog.h"

#include "platform/base/Clock.h"
#include "platform/foundation/NSLog.h"

ThrottledLog::ThrottledLog(std::string name, double period)
    : name_(std::move(name)), period_(period) {}

ThrottledLog::~ThrottledLog() {
    if (leftOut_ > 0) {
        NSLog("%@: %lu more not logged", name_, static_cast<unsigned long>(leftOut_));
    }
}

void ThrottledLog::write(const std::string& line) {
    const double now = Clock::current().monotonicNow();
    // The first call always writes because lastWritten_ starts empty. With period 10 and a write
    // at 0, a call at 4 is counted and one at 12 is written.
    if (lastWritten_ && now - *lastWritten_ < period_) {
        ++leftOut_;
        return;
    }
    if (leftOut_ > 0) {
        NSLog("%@ (after %lu not logged)", line, static_cast<unsigned long>(leftOut_));
    } else {
        NSLogLine(line);
    }
    // Only a written line restarts the period, so counted lines never extend it.
    lastWritten_ = now;
    leftOut_ = 0;
}
