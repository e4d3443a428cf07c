// A media time as the platform counts it: a value over a time scale (value / timescale
// seconds) with flags; a time without the valid flag stands for "not known" (a duration
// before the media has been read). Only what playback needs: making one from seconds or a
// fraction, reading it back as seconds, and the validity test.
#pragma once

#include <cstdint>

enum CMTimeFlags : uint32_t {
    kCMTimeFlags_Valid = 1u << 0,
    kCMTimeFlags_PositiveInfinity = 1u << 2,
    kCMTimeFlags_Indefinite = 1u << 4,
};

struct CMTime {
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;

    bool operator==(const CMTime&) const = default;
};

inline constexpr CMTime kCMTimeInvalid{};
inline constexpr CMTime kCMTimeZero{0, 1, kCMTimeFlags_Valid, 0};
inline constexpr CMTime kCMTimeIndefinite{0, 0, kCMTimeFlags_Valid | kCMTimeFlags_Indefinite, 0};

// value / timescale seconds; an invalid time for a time scale below 1.
CMTime CMTimeMake(int64_t value, int32_t timescale);
// `seconds` rounded to the nearest 1 / `preferredTimescale`; an invalid time for a
// non-finite number or a time scale below 1.
CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale);
// The time in seconds; NaN for an invalid or indefinite time.
double CMTimeGetSeconds(const CMTime& time);

inline bool CMTIME_IS_VALID(const CMTime& time) {
    return (time.flags & kCMTimeFlags_Valid) != 0;
}
// Valid, finite, with a usable time scale: a time that can be read as seconds.
inline bool CMTIME_IS_NUMERIC(const CMTime& time) {
    return CMTIME_IS_VALID(time) && time.timescale >= 1 &&
           (time.flags & (kCMTimeFlags_PositiveInfinity | kCMTimeFlags_Indefinite)) == 0;
}
