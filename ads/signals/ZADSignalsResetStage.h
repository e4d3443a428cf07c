// When the ad engine's signals reset between tests: after the layers above, which hold
// on to the pinger, the trackers and the device facts; before the base they stand on.
#pragma once

#include "platform/base/ProcessResets.h"

inline constexpr ProcessResets::Stage kZADSignalsResetStage =
    ProcessResets::Stage::abovePlatform(20);
