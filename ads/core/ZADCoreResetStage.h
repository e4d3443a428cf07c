// When the ad engine's core resets between tests: after render and the formats, since an ad
// view that goes takes its address out of the core's stash; before the signals.
#pragma once

#include "platform/base/ProcessResets.h"

inline constexpr ProcessResets::Stage kZADCoreResetStage = ProcessResets::Stage::abovePlatform(30);
