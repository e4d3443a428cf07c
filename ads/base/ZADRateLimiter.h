// At most a number of events in each period of time, for what an ad page can ask without
// end: links into other applications, pings, log lines. A period starts with the first
// event after the last period ended, on the run loop's clock, so tests move it with the
// mock clock. Refused events are not lost silently: the first refusal of a period is
// logged, and how many were refused is logged when the next period starts. Main thread.
#pragma once

#include <cstddef>
#include <string>

class ZADRateLimiter {
public:
    // `name` says in the log whose events these are.
    ZADRateLimiter(std::string name, size_t maximumPerPeriod, double period);

    // Whether one more event may happen now; a refused one is counted (and logged as above).
    bool admit();
    // Whether admit() would let one more through now (nothing is counted): a caller under
    // two caps asks the one before admitting to the other.
    bool hasRoom() const;

    size_t maximumPerPeriod() const { return maximumPerPeriod_; }
    double period() const { return period_; }

private:
    std::string name_;
    size_t maximumPerPeriod_;
    double period_;
    double periodStart_ = 0;
    size_t admittedInPeriod_ = 0;
    size_t refusedInPeriod_ = 0;
};
