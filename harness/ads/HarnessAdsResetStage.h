// When the scenario's ad drivers reset between tests: after the app and the image editor,
// before the services, the driver and the ad engine, whose ad objects they keep.
#pragma once

#include "platform/base/ProcessResets.h"

inline constexpr ProcessResets::Stage kHarnessAdsResetStage =
    ProcessResets::Stage::abovePlatform(75);
