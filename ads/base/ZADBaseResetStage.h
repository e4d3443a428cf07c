// When the ad engine's base resets between tests: last of the engine's layers, whose
// objects all may still read the settings, the clock and the ad server's address as they go.
#pragma once

#include "platform/base/ProcessResets.h"

inline constexpr ProcessResets::Stage kZADBaseResetStage = ProcessResets::Stage::abovePlatform(10);
