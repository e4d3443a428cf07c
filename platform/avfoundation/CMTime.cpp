/*
 * Builds media times from tick counts or from seconds and reads them back as seconds; any time it
 * cannot represent becomes the invalid time, or NaN when read as seconds.
 */
#include "platform/avfoundation/CMTime.h"

#include <cmath>
#include <limits>

CMTime CMTimeMake(int64_t value, int32_t timescale) {
    if (timescale < 1) {
        return kCMTimeInvalid;
    }
    return CMTime{value, timescale, kCMTimeFlags_Valid, 0};
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale) {
    // For example, 1.5 seconds at scale 600 rounds to 900 ticks, read back as 900 / 600; 0.0017
    // seconds rounds to 1 tick.
    const double ticks = std::round(seconds * preferredTimescale);
    // A time that a 64-bit count of ticks cannot hold is not a time either.
    if (preferredTimescale < 1 || !std::isfinite(ticks) ||
        std::abs(ticks) >= static_cast<double>(std::numeric_limits<int64_t>::max())) {
        return kCMTimeInvalid;
    }
    return CMTimeMake(static_cast<int64_t>(ticks), preferredTimescale);
}

double CMTimeGetSeconds(const CMTime& time) {
    if (!CMTIME_IS_NUMERIC(time)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return static_cast<double>(time.value) / time.timescale;
}
