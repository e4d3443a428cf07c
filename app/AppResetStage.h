// When the collage application resets between tests: first of all, since its objects hold
// on to those of every layer below.
#pragma once

#include "platform/base/ProcessResets.h"

inline constexpr ProcessResets::Stage kAppResetStage = ProcessResets::Stage::abovePlatform(90);
