// When the ad engine's formats reset between tests (the shared rewarded video ad and the
// interstitial pool, the formats' only process-wide objects): first of the engine's layers,
// since they hold on to the slots and ad views of those below.
#pragma once

#include "platform/base/ProcessResets.h"

inline constexpr ProcessResets::Stage kZADFormatsResetStage =
    ProcessResets::Stage::abovePlatform(50);
