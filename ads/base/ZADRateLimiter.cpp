/*
 * Counts admitted and refused events within a window that opens on the first event after the
 * previous window has run out.
 */
#include "ads/base/ZADRateLimiter.h"

#include "platform/base/Clock.h"
#include "platform/foundation/NSLog.h"

ZADRateLimiter::ZADRateLimiter(std::string name, size_t maximumPerPeriod, double period)
    : name_(std::move(name)), maximumPerPeriod_(maximumPerPeriod), period_(period) {}

bool ZADRateLimiter::hasRoom() const {
    // No counts means no period has begun, so the initial periodStart_ of 0 is never compared.
    const bool periodStarted = admittedInPeriod_ > 0 || refusedInPeriod_ > 0;
    return !periodStarted || Clock::current().monotonicNow() - periodStart_ >= period_ ||
           admittedInPeriod_ < maximumPerPeriod_;
}

bool ZADRateLimiter::admit() {
    const double now = Clock::current().monotonicNow();
    const bool periodStarted = admittedInPeriod_ > 0 || refusedInPeriod_ > 0;
    if (!periodStarted || now - periodStart_ >= period_) {
        if (refusedInPeriod_ > 0) {
            NSLog("%@: %lu were refused in the period before", name_,
                  static_cast<unsigned long>(refusedInPeriod_));
        }
        periodStart_ = now;
        admittedInPeriod_ = 0;
        refusedInPeriod_ = 0;
    }
    if (admittedInPeriod_ < maximumPerPeriod_) {
        ++admittedInPeriod_;
        return true;
    }
    // Example: with a maximum of 3 and a 10 s period, events at 0, 1 and 2 s pass, one at 3 s is
    // refused and logged, one at 4 s is refused silently, and one at 10 s opens a new period, logs
    // 2 refused and passes.
    if (refusedInPeriod_++ == 0) {
        NSLog("%@: refused: already %lu in %@ s", name_,
              static_cast<unsigned long>(maximumPerPeriod_), period_);
    }
    return false;
}
