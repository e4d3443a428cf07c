// When the ad engine's render resets between tests: after the formats, whose slots hold
// its ad views (an ad view that goes puts its web view back in the render's pool); before
// the core.
#pragma once

#include "platform/base/ProcessResets.h"

inline constexpr ProcessResets::Stage kZADRenderResetStage =
    ProcessResets::Stage::abovePlatform(40);
